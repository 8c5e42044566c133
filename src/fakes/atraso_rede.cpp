/*
 * Relays each TCP connection in both directions, holding every block of bytes back for half the
 * configured round trip. The constructor opens the listening socket and starts the accepting
 * thread, which gives each accepted connection its own thread running Encaminha with one queue of
 * timed blocks per direction. The destructor stops them all through the atomic parando_, and a
 * finished relay sets terminou so that the accepting thread can join it.
 */
#include "atraso_rede.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <stdexcept>
#include <string>

namespace zepra::fakes {
namespace {

using Relogio = std::chrono::steady_clock;

// How often an idle relay looks at whether it must stop.
constexpr int IntervaloMs = 50;

sockaddr_in Local(int porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(porta));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void SemNagle(int fd) {
    // a delayed small write would add a wait of its own to the one measured
    const int um = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
}

// Bytes read from one side, to be written to the other at `quando`; no bytes: the side closed.
struct Pacote {
    Relogio::time_point quando;
    std::string dados;
    bool fim = false;
};

struct Sentido {
    int de, para;
    std::deque<Pacote> fila;
    // Due time of the newest block; later ones are not due before it, so the queue stays in
    // sending order.
    Relogio::time_point ultimo{};
    bool leuFim = false;
    bool entregouFim = false;
};

// Loops because send may take just part of the data. MSG_NOSIGNAL turns a write to a closed peer
// into a false return instead of a SIGPIPE that would end the process.
bool EscreveTudo(int fd, const std::string& dados) {
    size_t feito = 0;
    while (feito < dados.size()) {
        const ssize_t n = ::send(fd, dados.data() + feito, dados.size() - feito, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        feito += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

AtrasoRede::AtrasoRede(int destino, int idaEVoltaMs) : destino_(destino), atrasoMs_(idaEVoltaMs) {
    escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escuta_ < 0) throw std::runtime_error("atraso de rede: socket indisponível");
    sockaddr_in a = Local(0);
    socklen_t tam = sizeof a;
    // Port 0 lets the system pick, so getsockname has to read the choice back into `a`. The socket
    // is closed by hand on failure because a constructor that throws gets no destructor call.
    if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 64) != 0 ||
        ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &tam) != 0) {
        ::close(escuta_);
        throw std::runtime_error("atraso de rede: nenhuma porta livre em 127.0.0.1");
    }
    porta_ = ntohs(a.sin_port);
    aceita_ = std::thread([this] { Aceita(); });
}

AtrasoRede::~AtrasoRede() {
    // The flag comes first, then the accepting thread is joined, so ligacoes_ can no longer change
    // while the relays are joined without the mutex.
    parando_ = true;
    if (aceita_.joinable()) aceita_.join();
    for (auto& l : ligacoes_)
        if (l->thread.joinable()) l->thread.join();
    ::close(escuta_);
}

void AtrasoRede::Aceita() {
    while (!parando_) {
        pollfd p{escuta_, POLLIN, 0};
        if (::poll(&p, 1, IntervaloMs) <= 0) continue;
        const int cliente = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (cliente < 0) continue;
        ++conexoes_;
        std::lock_guard<std::mutex> lock(mutex_);
        // the relays already over are joined here, so a long run keeps few threads
        ligacoes_.erase(std::remove_if(ligacoes_.begin(), ligacoes_.end(),
                                       [](const std::unique_ptr<Ligacao>& l) {
                                           if (!l->terminou) return false;
                                           l->thread.join();
                                           return true;
                                       }),
                        ligacoes_.end());
        auto l = std::make_unique<Ligacao>();
        // The object lives on the heap, so this reference stays good when the vector grows.
        Ligacao& ref = *l;
        l->thread = std::thread([this, cliente, &ref] { Encaminha(cliente, ref); });
        ligacoes_.push_back(std::move(l));
    }
}

void AtrasoRede::Encaminha(int cliente, Ligacao& ligacao) {
    const int servidor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Local(destino_);
    // When the target refuses, the client sees an accepted connection that then closes; conexoes_
    // has counted it already.
    if (servidor < 0 || ::connect(servidor, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (servidor >= 0) ::close(servidor);
        ::close(cliente);
        ligacao.terminou = true;
        return;
    }
    SemNagle(cliente);
    SemNagle(servidor);
    // Dividing by 2.0 keeps fractions: 25 ms gives 12.5 ms each way, and the client's first bytes
    // are due no sooner than 37.5 ms after this point.
    const auto meia = std::chrono::duration_cast<Relogio::duration>(std::chrono::duration<double, std::milli>(atrasoMs_ / 2.0));
    const auto inteira = std::chrono::duration_cast<Relogio::duration>(std::chrono::milliseconds(atrasoMs_));
    // the client's first bytes reach the peer only after the TCP handshake's round trip
    Sentido sentidos[2] = {{cliente, servidor, {}, Relogio::now() + inteira + meia}, {servidor, cliente, {}, {}}};
    std::string buffer(64 * 1024, '\0');
    bool erro = false;
    while (!parando_ && !erro && !(sentidos[0].entregouFim && sentidos[1].entregouFim)) {
        // Sleeps until the nearest due block, 50 ms at most. Rounding up matters: 0.4 ms left cut
        // to 0 would make poll spin until the block is due.
        auto timeout = std::chrono::milliseconds(IntervaloMs);
        const auto agora = Relogio::now();
        for (const Sentido& s : sentidos)
            if (!s.fila.empty())
                timeout = std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(
                                                std::max(s.fila.front().quando - agora, Relogio::duration::zero())));
        pollfd p[2];
        // poll skips a negative descriptor; a side already at its end would otherwise report
        // readable every time and keep the loop busy.
        for (int i = 0; i < 2; ++i) p[i] = {sentidos[i].leuFim ? -1 : sentidos[i].de, POLLIN, 0};
        if (::poll(p, 2, static_cast<int>(timeout.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            Sentido& s = sentidos[i];
            if (s.leuFim || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::recv(s.de, buffer.data(), buffer.size(), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n < 0) {
                erro = true;
                break;
            }
            s.ultimo = std::max(s.ultimo, Relogio::now() + meia);
            // The close travels through the queue like data, so it arrives after the bytes sent
            // before it and just as late.
            Pacote pacote{s.ultimo, {}, n == 0};
            if (n > 0) pacote.dados.assign(buffer.data(), static_cast<size_t>(n));
            s.leuFim = n == 0;
            s.fila.push_back(std::move(pacote));
        }
        const auto depois = Relogio::now();
        for (Sentido& s : sentidos)
            while (!erro && !s.fila.empty() && s.fila.front().quando <= depois) {
                // Shutting down just the writing half lets the other direction go on, so a client
                // that has finished sending still gets its answer.
                if (s.fila.front().fim) {
                    ::shutdown(s.para, SHUT_WR);
                    s.entregouFim = true;
                } else if (!EscreveTudo(s.para, s.fila.front().dados)) {
                    erro = true;
                }
                s.fila.pop_front();
            }
    }
    ::close(servidor);
    ::close(cliente);
    ligacao.terminou = true;
}

} // namespace zepra::fakes
