// The fake peers of the demo, on 127.0.0.1, until SIGINT or SIGTERM:
//   zepra_fakes [--demo] [--nfe PORTA] [--visilog PORTA] [--ravex PORTA] [--pathfind PORTA]
//     --demo           every peer on its demo port (db/demo/README.md); the default
//     --nfe PORTA      NF-e manager service (default 18084; 0 turns it off)
//     --visilog PORTA  Visilog routes web service (default 18085; 0 turns it off)
//     --ravex PORTA    Ravex routing and monitoring API with the demo's routes (default 18083;
//                      0 turns it off)
//     --pathfind PORTA Pathfind trip-monitoring API (default 18081; 0 turns it off)
//     --trafegus PORTA Trafegus trip-monitoring API (default 18082; 0 turns it off); basic
//                      credentials demo/demo, X-App-Trafegus 001
#include "fake_pathfind.h"
#include "fake_nfe_manager.h"
#include "fake_ravex.h"
#include "fake_trafegus.h"
#include "fake_visilog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    int portaNfe = 18084;
    int portaVisilog = 18085;
    int portaRavex = 18083;
    int portaPathfind = 18081;
    int portaTrafegus = 18082;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--demo") continue;
        if ((a == "--nfe" || a == "--visilog" || a == "--ravex" || a == "--pathfind" ||
             a == "--trafegus") && i + 1 < argc) {
            char* fim = nullptr;
            const long p = std::strtol(argv[++i], &fim, 10);
            if (!fim || *fim || p < 0 || p > 65535) {
                std::fprintf(stderr, "zepra_fakes: porta inválida: %s\n", argv[i]);
                return 2;
            }
            (a == "--nfe"        ? portaNfe
             : a == "--visilog"  ? portaVisilog
             : a == "--ravex"    ? portaRavex
             : a == "--trafegus" ? portaTrafegus
                                 : portaPathfind) = static_cast<int>(p);
        } else {
            std::fprintf(stderr, "uso: zepra_fakes [--demo] [--nfe PORTA] [--visilog PORTA] [--ravex PORTA] [--pathfind PORTA] [--trafegus PORTA]\n");
            return a == "--help" ? 0 : 2;
        }
    }

    // the signals are taken synchronously below, not by a handler
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGINT);
    sigaddset(&sinais, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);

    zepra::fakes::FakeNfeManager nfe;
    zepra::fakes::FakeVisilog visilog;
    zepra::fakes::FakeRavex ravex;
    zepra::fakes::FakePathfind pathfind;
    zepra::fakes::FakeTrafegus trafegus;
    try {
        if (portaNfe > 0) {
            nfe.inicia(portaNfe);
            std::printf("serviço NF-e (consulta de cadastro) em http://127.0.0.1:%d%s\n", nfe.porta(),
                        zepra::fakes::FakeNfeManager::Caminho);
        }
        if (portaVisilog > 0) {
            visilog.inicia(portaVisilog);
            std::printf("serviço Visilog (rotas, SOAP) em http://127.0.0.1:%d%s\n", visilog.porta(),
                        zepra::fakes::FakeVisilog::Caminho);
        }
        if (portaRavex > 0) {
            ravex.carregaDemo();
            ravex.inicia(portaRavex);
            std::printf("Ravex (roteirização e monitoramento) em http://127.0.0.1:%d\n", ravex.porta());
        }
        if (portaPathfind > 0) {
            pathfind.inicia(portaPathfind);
            std::printf("Pathfind (monitoramento) em http://127.0.0.1:%d\n", pathfind.porta());
        }
        if (portaTrafegus > 0) {
            trafegus.inicia(portaTrafegus);
            std::printf("Trafegus (monitoramento) em http://127.0.0.1:%d\n", trafegus.porta());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zepra_fakes: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);

    int sinal = 0;
    sigwait(&sinais, &sinal);
    trafegus.para();
    pathfind.para();
    ravex.para();
    visilog.para();
    nfe.para();
    return 0;
}
