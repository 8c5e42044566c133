// zepra_host: stands in for the ERP executable. It opens the database, writes the session
// parameters the module reads, loads the module, calls DBSync, opens the routing window
// modally and calls LibExit — the calls and the order the real host uses. It has no Qt of its
// own: the module brings its application object.
#include "exports.h"

#include <dlfcn.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr char kBiblioteca[] = "libzepra_roteirizacao.so";

void uso() {
    std::fprintf(stderr,
                 "uso: zepra_host [--db CONNINFO] [--idioma N] [--empresa N] [--param NOME=VALOR]...\n"
                 "                [--biblioteca CAMINHO] [--sem-janela]\n"
                 "  --db          conexão libpq (padrão: variáveis PG*)\n"
                 "  --idioma      parâmetro LANGUAGE da sessão (1 português, 2 espanhol, 3 inglês; padrão 1)\n"
                 "  --empresa     parâmetro DEFAULT COMPANY da sessão (padrão 1)\n"
                 "  --param       outro parâmetro da sessão (pode repetir)\n"
                 "  --biblioteca  o módulo (padrão: %s ao lado deste programa)\n"
                 "  --sem-janela  só DBSync e LibExit\n",
                 kBiblioteca);
}

// The link gives the executable's real path, so the module is found from any working directory. If
// it cannot be read, "." makes the search depend on that directory.
std::string pastaDoPrograma() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// An empty conninfo leaves every setting to libpq's defaults and environment variables. parametros
// keeps the order in which the session rows are written.
struct Opcoes {
    std::string conninfo;
    std::string biblioteca;
    std::vector<std::pair<std::string, std::string>> parametros;
    bool semJanela = false;
};

bool leOpcoes(int argc, char** argv, Opcoes& o) {
    std::string idioma = "1", empresa = "1";
    std::vector<std::pair<std::string, std::string>> extras;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the value, even one that starts with "--", and moves i past
        // it. It fails when the option comes last.
        auto valor = [&](std::string& destino) {
            if (i + 1 >= argc) return false;
            destino = argv[++i];
            return true;
        };
        if (a == "--db") {
            if (!valor(o.conninfo)) return false;
        } else if (a == "--idioma") {
            if (!valor(idioma)) return false;
        } else if (a == "--empresa") {
            if (!valor(empresa)) return false;
        } else if (a == "--biblioteca") {
            if (!valor(o.biblioteca)) return false;
        } else if (a == "--param") {
            std::string p;
            if (!valor(p)) return false;
            // Only the first "=" separates: "A=B=C" gives name "A" and value "B=C". An empty value
            // is accepted, an empty name is not.
            auto igual = p.find('=');
            if (igual == std::string::npos || igual == 0) return false;
            extras.emplace_back(p.substr(0, igual), p.substr(igual + 1));
        } else if (a == "--sem-janela") {
            o.semJanela = true;
        } else {
            return false;
        }
    }
    // Added after the loop so that each has one row from its own option even when that option is
    // repeated (the last one counts) or left out.
    o.parametros.emplace_back("LANGUAGE", idioma);
    o.parametros.emplace_back("DEFAULT COMPANY", empresa);
    for (auto& e : extras) o.parametros.push_back(std::move(e));
    if (o.biblioteca.empty()) o.biblioteca = pastaDoPrograma() + "/" + kBiblioteca;
    return true;
}

// Stops at the first row that fails. No transaction is opened here, so rows inserted before it
// stay in the table.
bool gravaSessao(PGconn* c, const Opcoes& o) {
    std::vector<std::pair<std::string, std::string>> linhas;
    if (const char* usuario = PQuser(c)) linhas.emplace_back("USER NAME", usuario);
    linhas.insert(linhas.end(), o.parametros.begin(), o.parametros.end());
    int ordem = 0;
    for (const auto& [nome, valor] : linhas) {
        // n_value numbers the rows from 1: with a user name, USER NAME gets 1, LANGUAGE 2, DEFAULT
        // COMPANY 3 and the first --param 4. The strings are named variables because valores only
        // points into them and they must outlive the call.
        std::string n = "*BDE*" + nome, posicao = std::to_string(++ordem);
        const char* valores[] = {n.c_str(), valor.c_str(), posicao.c_str()};
        // With no parameter types given, the server infers them from the columns, so the position
        // can travel as text.
        PGresult* r = PQexecParams(
            c, "INSERT INTO zepra.zepra_session (name, c_value, n_value) VALUES ($1, $2, $3)", 3,
            nullptr, valores, nullptr, nullptr, 0);
        bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) std::fprintf(stderr, "zepra_host: %s", PQerrorMessage(c));
        PQclear(r);
        if (!ok) return false;
    }
    return true;
}

// The ERP's own session already has its formats and current company when it hands its
// connection over; the stand-in does the same from its DEFAULT COMPANY.
bool preparaSessao(PGconn* c, const Opcoes& o) {
    // The last entry wins: "--empresa 3 --param 'DEFAULT COMPANY=7'" selects 7 here. The name is
    // compared exactly, case included.
    std::string empresa = "1";
    for (const auto& [nome, valor] : o.parametros)
        if (nome == "DEFAULT COMPANY") empresa = valor;
    const char* valores[] = {empresa.c_str()};
    PGresult* r = PQexec(c, "SELECT zepra.set_nls_parameters()");
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    if (ok) {
        r = PQexecParams(c, "SELECT zepra_pkg_zepra.set_empresa($1::numeric)", 1, nullptr, valores,
                         nullptr, nullptr, 0);
        ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    // The message belongs to the connection, not to the result, so it is still readable after
    // PQclear. The second query is skipped when the first fails, which keeps the first one's
    // message.
    if (!ok) std::fprintf(stderr, "zepra_host: %s", PQerrorMessage(c));
    return ok;
}

// Gives null when the module lacks the name. The cast is unchecked, so F must match the signature
// the module really exports.
template <class F>
F resolve(void* modulo, const char* nome) {
    return reinterpret_cast<F>(dlsym(modulo, nome));
}

} // namespace

int main(int argc, char** argv) {
    Opcoes o;
    if (!leOpcoes(argc, argv, o)) {
        uso();
        return 2;
    }
    PGconn* conexao = PQconnectdb(o.conninfo.c_str());
    // libpq returns a connection object even when the login fails; it carries the error text and
    // still needs PQfinish.
    if (PQstatus(conexao) != CONNECTION_OK) {
        std::fprintf(stderr, "zepra_host: não foi possível conectar: %s", PQerrorMessage(conexao));
        PQfinish(conexao);
        return 1;
    }
    PQsetClientEncoding(conexao, "UTF8");
    // The session rows must be in place before DBSync, which reads and deletes them.
    if (!preparaSessao(conexao, o) || !gravaSessao(conexao, o)) {
        PQfinish(conexao);
        return 1;
    }

    // RTLD_NOW resolves the module's functions at load, so an unresolved one fails here with a
    // message instead of in the middle of a call. RTLD_LOCAL keeps its symbols out of the global
    // scope; dlsym on this handle still finds them.
    void* modulo = dlopen(o.biblioteca.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo) {
        std::fprintf(stderr, "zepra_host: %s\n", dlerror());
        PQfinish(conexao);
        return 1;
    }
    auto dbSync = resolve<DBSyncFn>(modulo, "DBSync");
    auto abreJanela = resolve<Ex_F_IntegracaoPedidosRoteirizacaoFn>(modulo, "Ex_F_IntegracaoPedidosRoteirizacao");
    auto libExit = resolve<LibExitFn>(modulo, "LibExit");
    // All three are checked before any is called, so a module without LibExit is never started and
    // then left without its cleanup.
    if (!dbSync || !abreJanela || !libExit) {
        std::fprintf(stderr, "zepra_host: o módulo %s não exporta DBSync, "
                             "Ex_F_IntegracaoPedidosRoteirizacao e LibExit\n", o.biblioteca.c_str());
        dlclose(modulo);
        PQfinish(conexao);
        return 1;
    }

    // The entry points return nothing and send their errors to the module's own window, so a
    // failed DBSync does not stop the next calls or change the exit code by itself.
    dbSync(nullptr, conexao, nullptr);
    if (!o.semJanela) abreJanela(nullptr, 1, nullptr);
    libExit();
    // The three function pointers are invalid from here on; LibExit has to run while the code is
    // still loaded.
    dlclose(modulo);

    // the module only borrowed the connection: it must still work
    PGresult* r = PQexec(conexao, "SELECT 1");
    const bool viva = PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
    PQfinish(conexao);
    if (!viva) {
        std::fprintf(stderr, "zepra_host: a conexão não sobreviveu ao módulo\n");
        return 1;
    }
    return 0;
}
