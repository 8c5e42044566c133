#pragma once
// What every fake peer does with its HTTP server: listen on 127.0.0.1 from a thread of its own,
// stop, and let a slow answer wait until either its time passes or the fake stops.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace zepra::fakes {

class ServidorLocal {
public:
    ServidorLocal();
    ~ServidorLocal();
    ServidorLocal(const ServidorLocal&) = delete;
    ServidorLocal& operator=(const ServidorLocal&) = delete;

    /// Takes a server with its routes set and listens on 127.0.0.1 (port 0: any free port);
    /// returns the port. Throws std::runtime_error, naming `quem`, when the port cannot be taken.
    int inicia(std::unique_ptr<httplib::Server> servidor, int porta, const std::string& quem);
    /// Stops listening and ends every wait at once.
    void para();
    /// Waits ms milliseconds, less when the server stops first.
    void espera(int ms);

private:
    std::unique_ptr<httplib::Server> servidor_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable parado_;
    bool parando_ = false;
};

} // namespace zepra::fakes
