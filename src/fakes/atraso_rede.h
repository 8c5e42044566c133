#pragma once
// A slow network in front of a fake peer: a TCP relay on 127.0.0.1 that forwards every byte
// to the fake after half a round trip, and back after the other half; a new connection pays
// one more round trip first (the TCP handshake). So a TLS handshake, a request and its answer
// each cost what they cost over a real network, and kept connections save what they save.
//
//   FakeRavex ravex;  ravex.inicia(0);
//   AtrasoRede rede(ravex.porta(), 25);      // 25 ms per round trip
//   ... the client calls "http://127.0.0.1:" + rede.porta() ...
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zepra::fakes {

class AtrasoRede {
public:
    /// Listens on a free port of 127.0.0.1 and relays to 127.0.0.1:`destino`, adding
    /// `idaEVoltaMs` per round trip. Throws std::runtime_error when it cannot listen.
    AtrasoRede(int destino, int idaEVoltaMs);
    ~AtrasoRede();
    AtrasoRede(const AtrasoRede&) = delete;
    AtrasoRede& operator=(const AtrasoRede&) = delete;

    int porta() const noexcept { return porta_; }
    /// Connections the relay accepted so far.
    long conexoes() const noexcept { return conexoes_.load(); }

private:
    struct Ligacao {
        std::thread thread;
        std::atomic<bool> terminou{false};
    };

    int destino_;
    int atrasoMs_;
    int escuta_ = -1;
    int porta_ = 0;
    std::atomic<bool> parando_{false};
    std::atomic<long> conexoes_{0};
    std::thread aceita_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Ligacao>> ligacoes_;

    void Aceita();
    void Encaminha(int cliente, Ligacao& ligacao);
};

} // namespace zepra::fakes
