// Peak memory of "roteirizacao importar-retorno" on generated hostile return files: every
// order line of another company (each one an inconsistency), up to the 64 MB a return file may
// have, and a Roadnet line whose plate is 60 MB. Each file is imported by the command line in a
// process of its own, against a copy of the demo (the files are all inconsistent, so nothing is
// stored); its peak resident memory (ru_maxrss of the child) is reported beside the file's size,
// with what it printed and how long it took.
//   bench_retorno_memoria [--db NOME] [--roteirizacao CAMINHO] [--maximo-mb M]
#include "bench_util.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <functional>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zepra;

namespace {

struct Execucao {
    int codigo = -1;
    double picoMB = 0;
    long long saida = 0;  ///< bytes on stdout and stderr
    double segundos = 0;
};

/// Runs the program, counting (and dropping) what it prints; its peak resident memory from wait4.
Execucao Roda(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    Execucao e;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n > 0) e.saida += n;
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(out[0]);
    int status = 0;
    struct rusage uso {};
    if (::wait4(pid, &status, 0, &uso) != pid) throw std::runtime_error("wait4");
    e.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    e.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    e.picoMB = static_cast<double>(uso.ru_maxrss) / 1024.0;  // kilobytes on Linux
    return e;
}

// Order numbers no company has: every line fails "O pedido não é da empresa selecionada."
constexpr long long kPrimeiroPedido = 900000000;

QByteArray Pathfind(long long linhas) {
    // a 90-character header: plate 8-15, deliveries 25-26, distance 76-83, toll 84-90
    QByteArray out = "HEADER ABC1D23 " + QByteArray(9, ' ') + "50" + QByteArray(49, ' ') + "  100.00" + "   0.00\r\n";
    out.reserve(out.size() + linhas * 84);
    for (long long i = 0; i < linhas; ++i) {
        char l[128];
        std::snprintf(l, sizeof l, "       ABC1D23  %03lld%15d         %15lld   -23.5000   -46.6000\r\n",
                      i % 999 + 1, 1001, kPrimeiroPedido + i);
        out += l;
    }
    return out;
}

QByteArray Roadnet(long long linhas) {
    QByteArray out;
    out.reserve(linhas * 40);
    for (long long i = 0; i < linhas; ++i) {
        char l[96];
        std::snprintf(l, sizeof l, "PQR5S67;96,3;%lld;2026-12-01;%lld;%lld\r\n", i % 50 + 1, kPrimeiroPedido + i, i / 50 + 1);
        out += l;
    }
    return out;
}

QByteArray RoadnetPlacaLonga(long long bytes) {
    QByteArray out(bytes, 'P');
    out += ";96,3;1;2026-12-01;900000001;1\r\n";
    return out;
}

} // namespace

int main(int argc, char** argv) try {
    QCoreApplication app(argc, argv);
    bench::Opcoes opcoes(argc, argv, "bench_retorno_memoria [--db NOME] [--roteirizacao CAMINHO] [--maximo-mb M]");
    const std::string dbname = opcoes.texto("--db", "zepra_bench_memoria");
    const std::string programa =
        opcoes.texto("--roteirizacao", (QCoreApplication::applicationDirPath() + "/../roteirizacao").toStdString());
    const double maximoMB = opcoes.numero("--maximo-mb", 60);
    opcoes.confere();
    QTemporaryDir temp;

    // each file is made, written and let go before its run: the child of fork starts with this
    // process's resident pages, which would count in its peak
    struct Caso {
        const char* nome;
        int empresa;
        std::function<QByteArray()> gera;
        long long linhas;
    };
    const auto linhasPara = [&](double porLinha) { return static_cast<long long>(maximoMB * 1024 * 1024 / porLinha); };
    const long long pathfindMaximo = linhasPara(82), roadnetMaximo = linhasPara(44);
    const std::vector<Caso> casos = {
        {"Pathfind", 3, [] { return Pathfind(100000); }, 100001},
        {"Pathfind", 3, [&] { return Pathfind(pathfindMaximo); }, pathfindMaximo + 1},
        {"Roadnet", 5, [] { return Roadnet(100000); }, 100000},
        {"Roadnet", 5, [&] { return Roadnet(roadnetMaximo); }, roadnetMaximo},
        {"Roadnet, placa", 5, [&] { return RoadnetPlacaLonga(static_cast<long long>(maximoMB * 1024 * 1024)); }, 1},
    };

    std::printf("importar-retorno de arquivos hostis em %s (cada linha um pedido de nenhuma empresa)\n\n",
                dbname.c_str());
    const std::vector<int> w = {15, 10, 9, 10, 8, 11, 9, 7};
    bench::printRow({"arquivo", "linhas", "MB", "pico (MB)", "pico/MB", "saída (KB)", "tempo (s)", "código"}, w);
    for (size_t i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        const QString caminho = temp.filePath(QStringLiteral("retorno_%1.txt").arg(i));
        double mb = 0;
        {
            const QByteArray bytes = c.gera();
            QFile f(caminho);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
            mb = static_cast<double>(bytes.size()) / (1024.0 * 1024.0);
        }
        ::malloc_trim(0);
        const Execucao e = Roda({programa, "--db", "dbname=" + dbname, "--empresa", std::to_string(c.empresa),
                                 "importar-retorno", "--arquivo", caminho.toStdString()});
        char a[32], b[32], d[32], s[32], t[32];
        std::snprintf(a, sizeof a, "%.1f", mb);
        std::snprintf(b, sizeof b, "%.0f", e.picoMB);
        std::snprintf(d, sizeof d, "%.1f", e.picoMB / mb);
        std::snprintf(s, sizeof s, "%.0f", static_cast<double>(e.saida) / 1024.0);
        std::snprintf(t, sizeof t, "%.1f", e.segundos);
        bench::printRow({c.nome, std::to_string(c.linhas), a, b, d, s, t, std::to_string(e.codigo)}, w);
        QFile::remove(caminho);
    }
    // the process itself, connecting only
    const Execucao base = Roda({programa, "--db", "dbname=" + dbname, "--empresa", "3", "sessao"});
    std::printf("\nO mesmo programa só conectando (sessao): pico de %.0f MB.\n", base.picoMB);
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "bench_retorno_memoria: %s\n", e.what());
    return 1;
}
