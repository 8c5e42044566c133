#include "servidor_local.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>

namespace zepra::fakes {
namespace {

constexpr size_t KeepAliveMaxRequisicoes = 1000;
constexpr time_t KeepAliveSegundos = 5;
constexpr size_t Trabalhadores = 16;

} // namespace

ServidorLocal::ServidorLocal() = default;

ServidorLocal::~ServidorLocal() { para(); }

int ServidorLocal::inicia(std::unique_ptr<httplib::Server> servidor, int porta, const std::string& quem) {
    para();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = false;
    }
    servidor_ = std::move(servidor);
    // as real servers do: a connection stays open for many requests (the library's default
    // closes it after 5), an answer's body is not held back behind its headers (Nagle against
    // the client's delayed acknowledgement: 40 ms per answer on a kept connection), and enough
    // workers that idle kept connections do not queue new ones
    servidor_->set_tcp_nodelay(true);
    servidor_->set_keep_alive_max_count(KeepAliveMaxRequisicoes);
    servidor_->set_keep_alive_timeout(KeepAliveSegundos);
    servidor_->new_task_queue = [] { return new httplib::ThreadPool(Trabalhadores); };
    if (porta == 0) {
        porta = servidor_->bind_to_any_port("127.0.0.1");
        if (porta <= 0) throw std::runtime_error(quem + ": nenhuma porta livre em 127.0.0.1");
    } else if (!servidor_->bind_to_port("127.0.0.1", porta)) {
        throw std::runtime_error(quem + ": a porta " + std::to_string(porta) + " de 127.0.0.1 está ocupada");
    }
    // the socket already listens: a request sent now waits in the backlog
    thread_ = std::thread([s = servidor_.get()] { s->listen_after_bind(); });
    // stop() is ignored until the accept loop runs; wait for it so a quick para() cannot hang
    while (!servidor_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return porta;
}

void ServidorLocal::para() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        parando_ = true;
    }
    parado_.notify_all();
    if (servidor_) servidor_->stop();
    if (thread_.joinable()) thread_.join();
    servidor_.reset();
}

void ServidorLocal::espera(int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    parado_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return parando_; });
}

} // namespace zepra::fakes
