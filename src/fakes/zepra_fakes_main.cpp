// The fake peers of the demo, on 127.0.0.1, until SIGINT or SIGTERM:
//   zepra_fakes [--demo] [--nfe PORTA]
//     --demo       every peer on its demo port (db/demo/README.md); the default
//     --nfe PORTA  NF-e manager service (default 18084; 0 turns it off)
#include "fake_nfe_manager.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    int portaNfe = 18084;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--demo") continue;
        if (a == "--nfe" && i + 1 < argc) {
            char* fim = nullptr;
            const long p = std::strtol(argv[++i], &fim, 10);
            if (!fim || *fim || p < 0 || p > 65535) {
                std::fprintf(stderr, "zepra_fakes: porta inválida: %s\n", argv[i]);
                return 2;
            }
            portaNfe = static_cast<int>(p);
        } else {
            std::fprintf(stderr, "uso: zepra_fakes [--demo] [--nfe PORTA]\n");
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
    try {
        if (portaNfe > 0) {
            nfe.inicia(portaNfe);
            std::printf("serviço NF-e (consulta de cadastro) em http://127.0.0.1:%d%s\n", nfe.porta(),
                        zepra::fakes::FakeNfeManager::Caminho);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zepra_fakes: %s\n", e.what());
        return 1;
    }
    std::fflush(stdout);

    int sinal = 0;
    sigwait(&sinais, &sinal);
    nfe.para();
    return 0;
}
