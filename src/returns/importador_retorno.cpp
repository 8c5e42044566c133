/*
 * Carries out one import against the database: checks every order of a parsed plan, writes the
 * return, its manifests, tolls and links, and decides whether all of it is kept. Importa takes the
 * company lock, opens the transaction and lets Executa do the work; Executa's steps share one
 * Execucao and only set its confirmar flag, and Importa then commits or rolls back. Data is
 * matched by position throughout: results follow the plan's orders, and the per-route vectors
 * follow its routes. The steps depend on their order: tolls need the manifests written, and the
 * inconsistency rows need the toll messages and complete the counter that decides the ending.
 */
#include "importador_retorno.h"

#include "consultas_retorno.h"
#include "leitura_texto.h"

#include "common/db/error.h"
#include "common/db/transaction.h"
#include "common/trava_empresa.h"
#include "common/u_zepra.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_set>

namespace zepra::retornos {

// %1 is the number of the earlier return and %2 its date. Filled in two places: by Executa when
// the earlier return is found at the start, and by Importa when a unique violation ends the run.
const QString MsgArquivoJaImportado = QStringLiteral(
    "OPERAÇÃO NÃO PERMITIDA! Este arquivo já foi importado para a empresa no retorno %1, em %2. "
    "Desfaça aquele retorno antes de importar o arquivo de novo. Por favor verifique.");
const QString MsgVeiculoNaoCadastrado = QStringLiteral("Veículo não cadastrado.");

namespace {

// This text and the next become rows of the inconsistency list, one per affected route;
// kSemProprietario instead ends the whole import as an exception.
const QString kSemCategoria =
    QStringLiteral("Não foi configurado a Categoria de Viagem no Parametros de Vendas.");
const QString kSemFornecedor = QStringLiteral("Não Existe nenhuma Fornecedor vinculados a Empresa.");
const QString kSemProprietario = QStringLiteral(
    "O veículo de placa %1 (código %2) não tem proprietário cadastrado: a despesa de pedágio do "
    "romaneio %3 não pode ser lançada.");
// Savepoint around the whole import when the caller already has a transaction. The steps inside
// LancaPedagios use other names, so they nest within it.
constexpr char kSavepoint[] = "zepra_importa_retorno";

/// A PostgreSQL array literal built element by element (NULL allowed). The text is kept closed,
/// so fim() hands it over without a copy (a list of a million orders is tens of megabytes).
class Lista {
public:
    /// Room for `elementos` numbers of the size of an order number, so the text does not
    /// grow by copies.
    void reserva(size_t elementos) { s_.reserve(static_cast<qsizetype>(elementos) * 12 + 2); }
    // The element is always quoted, so commas, braces, an empty text and the word NULL are taken
    // literally; only the quote and the backslash need a backslash before them. The text a"b
    // becomes {"a\"b"}.
    Lista& texto(const QString& v) {
        abre();
        s_ += u'"';
        for (QChar c : v) {
            if (c == u'"' || c == u'\\') s_ += u'\\';
            s_ += c;
        }
        s_ += u'"';
        return fecha();
    }
    // Unquoted, which is what makes PostgreSQL read it as a null and not as a four-letter text.
    Lista& nulo() {
        abre();
        s_ += QStringLiteral("NULL");
        return fecha();
    }
    // Fifteen significant digits write 0.1 as 0.1, without the binary remainder. Longer whole
    // numbers must go through inteiro, which keeps all their digits.
    Lista& numero(double v) {
        abre();
        s_ += QString::number(v, 'g', 15);
        return fecha();
    }
    Lista& inteiro(long long v) {
        abre();
        s_ += QString::number(v);
        return fecha();
    }
    Lista& variante(const QVariant& v) {
        if (v.isNull() || !v.isValid()) return nulo();
        return texto(v.toString());
    }
    QString fim() const { return s_; }

private:
    // The text is a complete literal between calls: abre removes the closing brace and writes a
    // comma unless this is the first element, fecha puts the brace back. Adding 7 and 8 goes {} to
    // {7} to {7,8}, and a list that got nothing is still the valid empty array.
    QString s_ = QStringLiteral("{}");
    bool primeiro_ = true;
    void abre() {
        s_.chop(1);
        if (!primeiro_) s_ += u',';
        primeiro_ = false;
    }
    Lista& fecha() {
        s_ += u'}';
        return *this;
    }
};

/// The order number as a key, when it can be one.
std::optional<long long> Inteiro(double v) {
    // Rejects NaN, infinity, fractions and magnitudes above 9.0e18, which lies below the limit of
    // a 64-bit integer, so the cast is defined. 12.0 gives 12; 12.5 gives no key, and such an
    // order can never be found or accepted.
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 9.0e18) return std::nullopt;
    return static_cast<long long>(v);
}

/// `quantos` values of a sequence, in the order drawn. They come as one text, not a row each: a
/// million inconsistencies would otherwise hold a million result rows for a moment.
std::vector<long long> Sequencia(const db::Connection& conn, const char* sqlText, size_t quantos) {
    // The sequence's values arrive joined by commas: "10,11,12" gives three numbers. Asking for
    // none returns before the server is contacted. The tokens are views into texto, which
    // therefore has to outlive the loop.
    std::vector<long long> out;
    if (quantos == 0) return out;
    out.reserve(quantos);
    const QString texto = conn.queryValue(sqlText, {{"QUANTOS", static_cast<qlonglong>(quantos)}}).toString();
    for (const QStringView n : QStringView(texto).tokenize(u',')) out.push_back(n.toLongLong());
    return out;
}

/// One transaction of our own, or a savepoint inside the caller's.
class TransacaoImportacao {
public:
    // Looks at the connection to decide between the two modes. Inside a caller's transaction,
    // committing here only releases the savepoint, so the import's rows still depend on the
    // caller's own commit.
    explicit TransacaoImportacao(const db::Connection& conn) : conn_(conn) {
        aninhada_ = conn_.inTransaction();
        conn_.executeScript(aninhada_ ? std::string("SAVEPOINT ") + kSavepoint : std::string("BEGIN"));
        ativa_ = true;
    }
    TransacaoImportacao(const TransacaoImportacao&) = delete;
    TransacaoImportacao& operator=(const TransacaoImportacao&) = delete;
    // Covers the exceptions that skip both confirma and desfaz. Nothing may escape from here: a
    // second exception during unwinding would terminate the program.
    ~TransacaoImportacao() {
        try {
            desfaz();
        } catch (...) {
            // a lost connection has rolled back already
        }
    }
    // The flag is dropped before the statement runs, so when COMMIT itself throws, the destructor
    // does not send a ROLLBACK for a transaction that is already over.
    void confirma() {
        if (!ativa_) return;
        ativa_ = false;
        conn_.executeScript(aninhada_ ? std::string("RELEASE SAVEPOINT ") + kSavepoint : std::string("COMMIT"));
    }
    // ROLLBACK TO undoes the work but keeps the savepoint defined, hence the RELEASE after it; the
    // caller's transaction stays open. A second call does nothing.
    void desfaz() {
        if (!ativa_) return;
        ativa_ = false;
        conn_.executeScript(aninhada_ ? std::string("ROLLBACK TO SAVEPOINT ") + kSavepoint +
                                            "; RELEASE SAVEPOINT " + kSavepoint
                                      : std::string("ROLLBACK"));
    }

private:
    const db::Connection& conn_;
    bool aninhada_ = false;
    bool ativa_ = false;
};

/// Runs `passo` in a savepoint; a server error is rolled back to it and returned as text (a
/// lost connection is not survivable and goes on up).
template <class F>
std::optional<QString> EmSavepoint(const db::Connection& conn, const char* nome, F&& passo) {
    // After a failed statement PostgreSQL refuses further ones until a rollback; the savepoint
    // limits that to this step, so the import can go on. It is declared outside the try, and
    // release() is reached only when passo ran through. Errors that are not DbError pass on to the
    // caller.
    db::Savepoint sp(conn, nome);
    try {
        passo();
        sp.release();
        return std::nullopt;
    } catch (const db::ConnectionError&) {
        throw;
    } catch (const db::DbError& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

// Gives a text only for the motives an order row explains by itself. The empty text of the others
// makes RegistraInconsistencias write no such row: a refused route or an unregistered vehicle
// already has its route row, and a differing monitoring route is told through the flag in the
// result.
QString MensagemPedido(MotivoPedido motivo, long long romaneio) {
    switch (motivo) {
    case MotivoPedido::Empresa: return QStringLiteral("O pedido não é da empresa selecionada.");
    case MotivoPedido::Romaneio:
        return QStringLiteral("O pedido já está vinculado ao romaneio %1.").arg(romaneio);
    case MotivoPedido::Cancelado: return QStringLiteral("O pedido está cancelado ou reprovado.");
    default: return {};
    }
}

// Nothing is returned for a pair that may be stored. Latitude is tested first against 90 and
// longitude then against 180, so when both are out of range only the latitude is reported.
// RegistraInconsistencias calls this again to get the text, so it must depend on the line alone.
std::optional<QString> MensagemCoordenadas(const DetalhePedido& d) {
    // a pair that is not two numbers is never stored, so it is nothing to refuse either
    const QStringView lat = Apara(d.latitude), lon = Apara(d.longitude);
    const auto vLat = LeNumeroDecimal(lat), vLon = LeNumeroDecimal(lon);
    if (!vLat || !vLon) return std::nullopt;
    const QByteArray tLat = CodificaWindows1252(lat), tLon = CodificaWindows1252(lon);
    if (auto fora = ForaDoIntervalo(QStringLiteral("Latitude"), tLat, *vLat, 90)) return fora;
    return ForaDoIntervalo(QStringLiteral("Longitude"), tLon, *vLon, 180);
}

// The Pathfind settings that differ from the profile's defaults: coordinates may be updated and
// tolls launched, and the monitoring layout marks its links.
PerfilImportacao PerfilPathfind(const QString& nomeArquivo, const QByteArray& arquivo,
                                const QVariant& idTipoDespesaPedagio, bool monitoramento) {
    PerfilImportacao p;
    p.nomeArquivo = nomeArquivo;
    p.arquivo = arquivo;
    p.atualizaCoordenadas = true;
    p.rotaMonitoramento = monitoramento;
    p.idTipoDespesaPedagio = idTipoDespesaPedagio;
    return p;
}

// Roadnet compares plates without dash or space and passes the loading order on to the order
// itself. It sets neither coordinates nor a toll expense type, so those stay at the profile's
// defaults.
PerfilImportacao PerfilRoadnet(const QString& nomeArquivo, const QByteArray& arquivo) {
    PerfilImportacao p;
    p.nomeArquivo = nomeArquivo;
    p.arquivo = arquivo;
    p.regraPlaca = RegraPlaca::SemTracoNemEspaco;
    p.ordemNoPedido = true;
    return p;
}

// ---- the run ------------------------------------------------------------------------------

struct ImportadorRetorno::Execucao {
    // A reference, not a copy: the plan has to outlive the run, which it does because an Execucao
    // lives only within Importa.
    const PlanoImportacao& plano;
    OpcoesImportacao opcoes;
    ResultadoImportacao r;
    // Starts false, so an early return from Executa means rollback; only its last line sets it to
    // true.
    bool confirmar = false;
    QByteArray hashArquivo;  // SHA-256 of the file's bytes

    QVariant fretePadrao;
    bool coordenadas = false;
    QVariant categoria;
    // 0 stands for a plate without a registered vehicle.
    std::vector<int> veiculos;                   // per route
    // Positions in plano.pedidos, in file order, including those of refused orders, so the
    // inconsistencies can be listed route by route.
    std::vector<std::vector<size_t>> pedidosDa;  // order lines per route
    // By order number. An order missing here was not returned for the company and is refused with
    // MotivoPedido::Empresa.
    std::unordered_map<long long, EstadoPedido> estados;
    std::vector<std::vector<QString>> pedagio;   // toll rows per route
    // False for a refused route and for a manifest removed again because no order was accepted
    // into it.
    std::vector<bool> romaneioExiste;            // per route, at the end

    Execucao(const PlanoImportacao& p, const OpcoesImportacao& o) : plano(p), opcoes(o) {}
};

ImportadorRetorno::ImportadorRetorno(const db::Connection& conn, int empresa, PerfilImportacao perfil)
    : conn_(conn), empresa_(empresa), perfil_(std::move(perfil)) {}

// The result has one code per plate, in the same positions, with 0 where no vehicle matches. The
// profile's rule chooses the query, that is, how dashes, spaces and trimming count when plates are
// compared.
std::vector<int> ImportadorRetorno::CodigosVeiculos(const std::vector<QString>& placas) const {
    std::vector<int> out(placas.size(), 0);
    if (placas.empty()) return out;
    const char* texto = sql::VeiculosTracoComoEspaco;
    switch (perfil_.regraPlaca) {
    case RegraPlaca::TracoComoEspaco: texto = sql::VeiculosTracoComoEspaco; break;
    case RegraPlaca::SemTracoNemEspaco: texto = sql::VeiculosSemTracoNemEspaco; break;
    case RegraPlaca::SemTracoNemEspacoSemAparar: texto = sql::VeiculosSemAparar; break;
    }
    QStringList lista;
    lista.reserve(static_cast<qsizetype>(placas.size()));
    for (const auto& p : placas) lista << p;
    const auto q = conn_.query(texto, {{"PLACAS", db::textArray(lista)}});
    for (const auto& linha : q.rows) {
        // The query numbers the plates from 1: position 3 goes to index 2. A position of 0 would
        // wrap to a huge unsigned value, which the range test below discards.
        const auto i = static_cast<size_t>(linha[0].toLongLong() - 1);
        if (i < out.size() && !linha[1].isNull()) out[i] = linha[1].toInt();
    }
    return out;
}

std::unordered_map<long long, EstadoPedido> ImportadorRetorno::EstadosPedidos(
    const std::vector<double>& pedidos) const {
    // Numbers that cannot be a key are left out without an error; the order tests then find no
    // state for them and refuse the order.
    std::unordered_map<long long, EstadoPedido> out;
    // each number once, sorted in place: a set of a million nodes would stay in the heap
    std::vector<long long> chaves;
    chaves.reserve(pedidos.size());
    for (double p : pedidos)
        if (const auto k = Inteiro(p)) chaves.push_back(*k);
    std::sort(chaves.begin(), chaves.end());
    chaves.erase(std::unique(chaves.begin(), chaves.end()), chaves.end());
    if (chaves.empty()) return out;
    Lista lista;
    lista.reserva(chaves.size());
    for (long long k : chaves) lista.inteiro(k);
    chaves = {};
    const auto q = conn_.query(sql::EstadosPedidos,
                               {{"PEDIDOS", lista.fim()}, {"CODIGO_EMPRESA", empresa_}});
    out.reserve(q.rows.size());
    for (const auto& l : q.rows) {
        EstadoPedido e;
        // A null manifest, place or client becomes 0, which the later tests read as "none".
        e.romaneio = l[1].isNull() ? 0 : l[1].toLongLong();
        e.cancelado = l[2].toInt() == 1;
        e.localEntrega = l[3].isNull() ? 0 : l[3].toLongLong();
        e.cliente = l[4].isNull() ? 0 : l[4].toLongLong();
        out.emplace(l[0].toLongLong(), e);
    }
    return out;
}

ResultadoImportacao ImportadorRetorno::Importa(const PlanoImportacao& plano, const OpcoesImportacao& opcoes) {
    // Declared outside the try, so the unique violation handler can still use the file's hash.
    Execucao e(plano, opcoes);
    try {
        // Taken before the transaction and therefore destroyed after it: the commit or rollback is
        // done while the company is still locked. A lock held elsewhere arrives as TravaOcupada,
        // before anything was written.
        TravaEmpresa trava(conn_, OperacaoExclusiva::ImportacaoRetorno, empresa_, opcoes.interacao);
        TransacaoImportacao tx(conn_);
        Executa(e);
        if (e.confirmar)
            tx.confirma();
        else
            tx.desfaz();
        // A member is not moved implicitly on return; without std::move the whole result would be
        // copied. The transaction is finished by now, so its destructor has nothing left to do.
        return std::move(e.r);
    } catch (const TravaOcupada& ocupada) {
        // A fresh result, since e.r holds nothing the user needs here; the lock's own text is the
        // message.
        ResultadoImportacao r;
        r.situacao = Situacao::Recusado;
        r.resultado = -1;
        r.mensagem = QString::fromUtf8(ocupada.what());
        return r;
    } catch (const db::UniqueViolation&) {
        // another import of the same bytes committed while this one ran
        ResultadoImportacao r;
        // Unwinding has already destroyed tx, which rolled back, so the connection accepts the
        // query below. That query looks for the return now holding these bytes, so the user gets
        // the same message as when it is found at the start. An error while looking it up is
        // swallowed, to keep the refusal as the outcome.
        r.situacao = Situacao::Recusado;
        r.resultado = -1;
        try {
            const auto q = conn_.query(sql::RetornoAnterior,
                                       {{"CODIGO_EMPRESA", empresa_}, {"HASH_ARQUIVO", e.hashArquivo}});
            if (!q.rows.empty()) {
                r.retornoAnterior = q.rows[0][0].toLongLong();
                r.dataRetornoAnterior = q.rows[0][1].toDateTime();
            }
        } catch (const std::exception&) {
        }
        r.mensagem = MsgArquivoJaImportado.arg(r.retornoAnterior)
                         .arg(r.dataRetornoAnterior.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        return r;
    } catch (const std::exception& ex) {
        // Whatever was collected in e.r is left behind: it describes rows that were rolled back.
        ResultadoImportacao r;
        r.situacao = Situacao::Falha;
        r.resultado = -1;
        r.mensagem = QString::fromUtf8(ex.what());
        return r;
    }
}

// Works through the import inside the open transaction. It writes as it goes and judges at the
// end, so a check-only run and a refused file exercise the same statements as a real import.
// Errors it does not handle leave as exceptions, which Importa turns into a failure.
void ImportadorRetorno::Executa(Execucao& e) {
    ResultadoImportacao& r = e.r;
    const PlanoImportacao& plano = e.plano;
    const size_t nRotas = plano.rotas.size();
    r.pedidos.assign(plano.pedidos.size(), {});

    // List 2 receives the created manifests near the end; clearing first keeps entries of earlier
    // work out of it.
    LimpaClausulaIn(conn_, 1);
    LimpaClausulaIn(conn_, 2);

    // ---- the same bytes imported before: refused before anything is written ----
    if (perfil_.arquivo) {
        // The hash covers content only, so a renamed copy is recognised too. The lookup takes the
        // company along with it. Returning here leaves confirmar false, and nothing has been
        // inserted yet.
        e.hashArquivo = QCryptographicHash::hash(*perfil_.arquivo, QCryptographicHash::Sha256);
        const auto q = conn_.query(sql::RetornoAnterior,
                                   {{"CODIGO_EMPRESA", empresa_}, {"HASH_ARQUIVO", e.hashArquivo}});
        if (!q.rows.empty()) {
            r.situacao = Situacao::Recusado;
            r.resultado = -1;
            r.retornoAnterior = q.rows[0][0].toLongLong();
            r.dataRetornoAnterior = q.rows[0][1].toDateTime();
            r.mensagem = MsgArquivoJaImportado.arg(r.retornoAnterior)
                             .arg(r.dataRetornoAnterior.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            return;
        }
    }

    // ---- company settings and the server's clock ----
    {
        // Without a row for the company the defaults hold: no freight setting, coordinates not
        // updated and no travel category.
        const auto q = conn_.query(sql::Parametros, {{"CODIGO_EMPRESA", empresa_}});
        if (!q.rows.empty()) {
            e.fretePadrao = q.rows[0][0];
            e.coordenadas = q.rows[0][1].toInt() == 1;
            e.categoria = q.rows[0][2];
        }
    }
    // One timestamp from the server serves every row of this import, so they agree with each other
    // whatever the client's clock says.
    r.dataImportacao = DataHoraServidor(conn_);
    // an empty setting is "0" for the file imports; elsewhere it stays empty, which the ERP's
    // database stores as null (PostgreSQL would keep '' apart)
    QVariant modalidade;
    // Three outcomes: a configured value is used as text, an empty one becomes "0" or a null
    // according to the profile.
    if (const QString frete = e.fretePadrao.toString(); !frete.isEmpty())
        modalidade = frete;
    else if (perfil_.modalidadeZeroQuandoVazia)
        modalidade = QStringLiteral("0");
    else
        modalidade = QVariant(QMetaType::fromType<QString>());

    // ---- return record, manifest numbers, vehicles, orders ----
    r.idRetorno = conn_.queryValue(sql::InsereRetorno,
                                   {{"CODIGO_EMPRESA", empresa_},
                                    {"DATA_IMPORTACAO", r.dataImportacao},
                                    {"NOME_ARQUIVO", perfil_.nomeArquivo}})
                      .toLongLong();
    // Refused routes draw a number as well. That keeps index k valid for both vectors and gives
    // their inconsistency rows a manifest number, though no manifest is inserted for them.
    r.numerosRomaneios = Sequencia(conn_, sql::NumerosRomaneios, nRotas);

    {
        // A refused route leaves an empty plate in its place instead of being skipped, because the
        // codes come back by position.
        std::vector<QString> placas(nRotas);
        for (size_t k = 0; k < nRotas; ++k)
            if (!plano.rotas[k].recusa) placas[k] = plano.rotas[k].placa;
        e.veiculos = CodigosVeiculos(placas);
    }
    {
        // Orders of refused routes are not looked up; the tests below never ask for their state.
        std::vector<double> numeros;
        numeros.reserve(plano.pedidos.size());
        for (const auto& p : plano.pedidos)
            if (p.rota < nRotas && !plano.rotas[p.rota].recusa) numeros.push_back(p.pedido);
        e.estados = EstadosPedidos(numeros);
    }

    // ---- the order tests: the first that fails, in file order ----
    // coordinates are tested only where they would be stored
    const bool gravaCoordenadas = perfil_.atualizaCoordenadas && e.coordenadas &&
                                  plano.detalhes.size() == plano.pedidos.size();
    e.pedidosDa.assign(nRotas, {});
    // Orders accepted so far in this file, with their manifest. If order 500 appears in the routes
    // of manifests 10 and 11, the first is accepted and the second is refused as already linked to
    // manifest 10, although the database knows of no link yet.
    std::unordered_map<long long, long long> aceitoEm;
    for (size_t i = 0; i < plano.pedidos.size(); ++i) {
        const PedidoPlano& p = plano.pedidos[i];
        // The plan must not point past its own routes; the exception ends the import as a failure
        // before e.pedidosDa is indexed.
        if (p.rota >= nRotas) throw std::logic_error("pedido de uma rota inexistente no plano de importação");
        ResultadoPedido& rp = r.pedidos[i];
        e.pedidosDa[p.rota].push_back(i);
        rp.romaneio = r.numerosRomaneios[p.rota];
        // Skips the counter at the end of the loop: RegistraInconsistencias counts the refused
        // route once, not once per order.
        if (plano.rotas[p.rota].recusa) {
            rp.motivo = MotivoPedido::RotaRecusada;
            continue;
        }
        const auto chave = Inteiro(p.pedido);
        const auto estado = chave ? e.estados.find(*chave) : e.estados.end();
        // An order without a valid key ends up in this branch too, so the ones below may
        // dereference chave. The sequence of the branches decides which reason the user sees when
        // several apply: an order that is both linked and cancelled is reported as linked.
        if (estado == e.estados.end()) {
            rp.motivo = MotivoPedido::Empresa;
        } else if (estado->second.romaneio != 0) {
            rp.motivo = MotivoPedido::Romaneio;
            rp.romaneioAnterior = estado->second.romaneio;
        } else if (const auto a = aceitoEm.find(*chave); a != aceitoEm.end()) {
            rp.motivo = MotivoPedido::Romaneio;
            rp.romaneioAnterior = a->second;
        } else if (estado->second.cancelado) {
            rp.motivo = MotivoPedido::Cancelado;
        } else if (p.recusa) {
            rp.motivo = MotivoPedido::Recusado;
        } else if (gravaCoordenadas && MensagemCoordenadas(plano.detalhes[i])) {
            rp.motivo = MotivoPedido::Coordenada;
        } else if (perfil_.testaVeiculo && e.veiculos[p.rota] < 1) {
            // The order is refused here, but the message belongs to the route and is added once by
            // RegistraInconsistencias.
            rp.motivo = MotivoPedido::Veiculo;
        } else if (p.rotaMonitoramentoDiferente) {
            rp.motivo = MotivoPedido::RotaMonitoramento;
            r.rotaMonitoramentoDiferente = true;
        } else {
            rp.motivo = MotivoPedido::Aceito;
            aceitoEm.emplace(*chave, rp.romaneio);
            ++r.pedidosAceitos;
            continue;
        }
        // Reached by each refused order except those of refused routes; accepted orders leave
        // through the continue above.
        ++r.contador;
    }

    // ---- manifests ----
    e.romaneioExiste.assign(nRotas, false);
    {
        // Parallel arrays: each route that is not refused adds exactly one element to all seven,
        // writing NULL where it has no value. Skipping an element in one of them would shift the
        // values of all later manifests.
        Lista numeros, kms, pedagios, veiculos, polylines, placas, ravex;
        size_t quantos = 0;
        for (size_t k = 0; k < nRotas; ++k) {
            const RotaPlano& rota = plano.rotas[k];
            if (rota.recusa) continue;
            ++quantos;
            e.romaneioExiste[k] = true;
            numeros.inteiro(r.numerosRomaneios[k]);
            kms.numero(rota.distancia);
            rota.pedagio ? pedagios.numero(*rota.pedagio) : pedagios.nulo();
            // An unregistered vehicle is written as 0 or as NULL, as the profile asks.
            if (e.veiculos[k] > 0 || !perfil_.veiculoZeroComoNulo)
                veiculos.inteiro(e.veiculos[k]);
            else
                veiculos.nulo();
            rota.polyline ? polylines.texto(*rota.polyline) : polylines.nulo();
            placas.texto(rota.placa);
            ravex.variante(rota.idIntegracaoRavex);
        }
        if (quantos > 0)
            conn_.execute(sql::InsereRomaneios,
                          {{"CODIGO_EMPRESA", empresa_},
                           {"TIPO_TRANSPORTE", perfil_.tipoTransporte},
                           {"FRETE", perfil_.frete},
                           {"MODALIDADE", modalidade},
                           {"AGORA", r.dataImportacao},
                           {"GRAVA_PLACA", perfil_.gravaPlacaVeiculo ? 1 : 0},
                           {"BUSCA_TRANSPORTADORA", perfil_.buscaTransportadora ? 1 : 0},
                           {"ID_RETORNO", perfil_.romaneioComRetorno ? QVariant(r.idRetorno) : QVariant()},
                           {"NUMEROS", numeros.fim()},
                           {"KMS", kms.fim()},
                           {"PEDAGIOS", pedagios.fim()},
                           {"VEICULOS", veiculos.fim()},
                           {"POLYLINES", polylines.fim()},
                           {"PLACAS", placas.fim()},
                           {"RAVEX", ravex.fim()}});
    }

    // ---- toll expenses of the new manifests ----
    e.pedagio.assign(nRotas, {});
    // Comes after the manifests, whose numbers the launches refer to, and before
    // RegistraInconsistencias, which turns the collected messages into rows and counts them.
    LancaPedagios(e);

    // ---- accepted orders: return-order rows, links, coordinates ----
    if (r.pedidosAceitos > 0) {
        // Parallel arrays again, one element per accepted order, shared by the two statements
        // below. Plans without details or route numbers still fill their places, with empty texts
        // or NULL.
        Lista placas, ordens, pedidos, rotasVisilog, romaneios, rotaIds, rotaCodigos, pois;
        const bool comDetalhes = plano.detalhes.size() == plano.pedidos.size();
        const bool comRotasVisilog = plano.rotasVisilog.size() == plano.pedidos.size();
        for (size_t i = 0; i < plano.pedidos.size(); ++i) {
            if (r.pedidos[i].motivo != MotivoPedido::Aceito) continue;
            const PedidoPlano& p = plano.pedidos[i];
            placas.texto(p.placa);
            ordens.numero(p.ordemCarregamento);
            // Dereferenced without a test because an order is accepted only when it has a key.
            pedidos.inteiro(*Inteiro(p.pedido));
            comRotasVisilog ? rotasVisilog.inteiro(plano.rotasVisilog[i]) : rotasVisilog.nulo();
            romaneios.inteiro(r.pedidos[i].romaneio);
            const DetalhePedido* d = comDetalhes ? &plano.detalhes[i] : nullptr;
            rotaIds.texto(d ? d->rotaId : QString());
            rotaCodigos.texto(d ? d->rotaCodigo : QString());
            pois.texto(d ? d->poi : QString());
        }
        conn_.execute(sql::InsereRetornoPedidos, {{"ID_RETORNO", r.idRetorno},
                                                  {"CODIGO_EMPRESA", empresa_},
                                                  {"PLACAS", placas.fim()},
                                                  {"ORDENS", ordens.fim()},
                                                  {"PEDIDOS", pedidos.fim()},
                                                  {"ROTAS", rotasVisilog.fim()}});
        conn_.execute(sql::VinculaPedidos, {{"AGORA", r.dataImportacao},
                                            {"ORDEM_NO_PEDIDO", perfil_.ordemNoPedido ? 1 : 0},
                                            {"MONITORAMENTO", perfil_.rotaMonitoramento ? 1 : 0},
                                            {"PEDIDOS", pedidos.fim()},
                                            {"ROMANEIOS", romaneios.fim()},
                                            {"ORDENS", ordens.fim()},
                                            {"ROTA_IDS", rotaIds.fim()},
                                            {"ROTA_CODIGOS", rotaCodigos.fim()},
                                            {"POIS", pois.fim()}});
        if (perfil_.atualizaCoordenadas && e.coordenadas) AtualizaCoordenadas(e);
    }

    // ---- manifests left without an order ----
    if (perfil_.removeRomaneioSemPedido) {
        // Accepted orders per route. Manifests were inserted before it was known which would stay
        // empty, so those with a count of 0 are removed here and dropped from romaneioExiste,
        // which the later steps consult.
        std::vector<size_t> comPedido(nRotas, 0);
        for (size_t i = 0; i < r.pedidos.size(); ++i)
            if (r.pedidos[i].motivo == MotivoPedido::Aceito) ++comPedido[plano.pedidos[i].rota];
        Lista vazios;
        bool algum = false;
        for (size_t k = 0; k < nRotas; ++k)
            if (e.romaneioExiste[k] && comPedido[k] == 0) {
                vazios.inteiro(r.numerosRomaneios[k]);
                e.romaneioExiste[k] = false;
                algum = true;
            }
        if (algum) conn_.execute(sql::RemoveRomaneios, {{"ROMANEIOS", vazios.fim()}});
    }

    // ---- inconsistency rows, route by route ----
    RegistraInconsistencias(e);

    // ---- manifests of the import in list 2 ----
    {
        // Only manifests that still exist; nothing is inserted for an empty set.
        std::vector<QVariant> criados;
        for (size_t k = 0; k < nRotas; ++k)
            if (e.romaneioExiste[k]) criados.emplace_back(static_cast<double>(r.numerosRomaneios[k]));
        if (!criados.empty()) InsereClausulaIn(conn_, 2, criados);
    }

    // ---- the end ----
    const bool inconsistente = r.contador > 0;
    // The counter is final only now, after RegistraInconsistencias added route and toll problems
    // to the refused orders. Under all-or-nothing a single one undoes everything. The manifests
    // are read before returning because their rows vanish with the rollback. The result is 0, or
    // -1 when an order had another monitoring route.
    if (perfil_.confirmacao == Confirmacao::TudoOuNada && inconsistente) {
        r.situacao = Situacao::Inconsistente;
        r.resultado = r.rotaMonitoramentoDiferente ? -1 : 0;
        if (e.opcoes.detalhaRomaneios) LeRomaneios(e);
        e.confirmar = false;
        return;
    }
    // the file's bytes only for a return that is kept: a file refused whole never travels to
    // the server (nor stays in the connection's buffers as large as itself)
    if (perfil_.arquivo) {
        // A check-only run gets here as well and is undone by the rollback. Afterwards the profile
        // lets go of its bytes, which have been sent.
        conn_.execute(sql::GuardaArquivo, {{"ID_RETORNO", r.idRetorno}, {"ARQUIVO", *perfil_.arquivo}});
        perfil_.arquivo = QByteArray();
    }
    if (perfil_.ajustaSequencia) {
        // Takes the manifests that were kept, and runs before LeRomaneios so that the delivery
        // sequences read there are the adjusted ones.
        Lista romaneios;
        bool algum = false;
        for (size_t k = 0; k < nRotas; ++k)
            if (e.romaneioExiste[k]) {
                romaneios.inteiro(r.numerosRomaneios[k]);
                algum = true;
            }
        if (algum) conn_.query(sql::AjustaSequencias, {{"ROMANEIOS", romaneios.fim()}});
    }
    if (e.opcoes.detalhaRomaneios) LeRomaneios(e);
    // The check stops at the last moment, with every statement already tried against the real
    // data. A clean check returns 0, not the return number, which will not exist.
    if (e.opcoes.somenteVerificar) {
        r.situacao = inconsistente ? Situacao::Inconsistente : Situacao::Verificado;
        r.resultado = inconsistente && r.rotaMonitoramentoDiferente ? -1 : 0;
        e.confirmar = false;
        return;
    }
    r.situacao = inconsistente ? Situacao::Inconsistente : Situacao::Importado;
    // The return number goes out only when nothing was refused: return 57 gives 57. When the
    // profile keeps a partial import, the result is 0 or -1 although the rows are committed, which
    // is why gravado is set separately.
    r.resultado = inconsistente ? (r.rotaMonitoramentoDiferente ? -1 : 0) : static_cast<double>(r.idRetorno);
    r.gravado = true;
    e.confirmar = true;
}


// Launches the tolls as expenses of the new manifests: one launch per manifest and vehicle, then
// the toll items. Most problems are collected as texts in e.pedagio by route, so the import can go
// on and list them; a missing owner ends it.
void ImportadorRetorno::LancaPedagios(Execucao& e) {
    const PlanoImportacao& plano = e.plano;
    ResultadoImportacao& r = e.r;
    const QVariant& tipoV = perfil_.idTipoDespesaPedagio;
    // A null, zero or negative type means tolls are not launched; the negated comparison stops a
    // NaN as well.
    const double tipo = tipoV.isNull() || !tipoV.isValid() ? 0 : tipoV.toDouble();
    if (!(tipo > 0)) return;

    // routes with a toll whose plate is registered (an unregistered plate already has its row)
    std::vector<size_t> rotas;
    for (size_t k = 0; k < plano.rotas.size(); ++k) {
        const RotaPlano& rota = plano.rotas[k];
        if (!rota.recusa && rota.pedagio.value_or(0) > 0 && e.veiculos[k] > 0) rotas.push_back(k);
    }
    if (rotas.empty()) return;

    const QDate hoje = r.dataImportacao.date();
    const bool semCategoria = e.categoria.isNull() || !e.categoria.isValid();
    // Without a category the work continues with 0, and each route concerned gets a message that
    // counts as an inconsistency.
    const QVariant categoria = semCategoria ? QVariant(0) : QVariant(e.categoria.toInt());
    if (semCategoria)
        for (size_t k : rotas) e.pedagio[k].push_back(kSemCategoria);

    // Both stay 0 when the expense type has no row.
    int grupo = 0, aprovacao = 0;
    {
        const auto q = conn_.query(sql::TipoDespesa, {{"TIPO", tipo}});
        if (!q.rows.empty()) {
            grupo = q.rows[0][0].toInt();
            aprovacao = q.rows[0][1].toInt();
        }
    }

    // existing launches are updated; the others need the vehicle's owner
    std::vector<size_t> novos, existentes;
    {
        Lista romaneios, veiculos;
        for (size_t k : rotas) {
            romaneios.inteiro(r.numerosRomaneios[k]);
            veiculos.inteiro(e.veiculos[k]);
        }
        const auto q = conn_.query(sql::LancamentosExistentes,
                                   {{"ROMANEIOS", romaneios.fim()}, {"VEICULOS", veiculos.fim()}});
        // Rows are matched to rotas by position, so the query has to answer in the order of the
        // arrays it was given.
        for (size_t i = 0; i < q.rows.size() && i < rotas.size(); ++i) {
            const size_t k = rotas[i];
            if (q.rows[i][1].toBool()) {
                existentes.push_back(k);
            } else {
                // Column 3 is the owner, required only for a launch that has to be created. This
                // throw is not caught here: it rolls back the whole import, even for a profile
                // that accepts partial ones.
                if (q.rows[i][3].isNull())
                    throw std::runtime_error(kSemProprietario.arg(plano.rotas[k].placa)
                                                 .arg(e.veiculos[k])
                                                 .arg(r.numerosRomaneios[k])
                                                 .toStdString());
                novos.push_back(k);
            }
        }
    }
    // Builds the parameters for any subset of routes, so the update, the joint insert and the
    // single inserts all send the same values.
    auto parametrosLancamento = [&](const std::vector<size_t>& quais) {
        Lista romaneios, veiculos, kms, entregas;
        for (size_t k : quais) {
            romaneios.inteiro(r.numerosRomaneios[k]);
            veiculos.inteiro(e.veiculos[k]);
            kms.numero(plano.rotas[k].distancia);
            entregas.numero(plano.rotas[k].entregas);
        }
        return db::Params{{"HOJE", hoje},
                          {"CATEGORIA", categoria},
                          {"ROMANEIOS", romaneios.fim()},
                          {"VEICULOS", veiculos.fim()},
                          {"KMS", kms.fim()},
                          {"ENTREGAS", entregas.fim()}};
    };
    // Not wrapped in a savepoint: an error here ends the import.
    if (!existentes.empty()) conn_.execute(sql::AtualizaLancamentos, parametrosLancamento(existentes));
    if (!novos.empty()) {
        // all at once; when that fails, one by one so each manifest gets its own reason
        const auto erro = EmSavepoint(conn_, "zepra_lancamentos",
                                      [&] { conn_.execute(sql::InsereLancamentos, parametrosLancamento(novos)); });
        // The failed joint insert has been undone completely, so repeating it singly creates no
        // duplicates. With three manifests of which one is bad, two launches are written and the
        // third route gets the server's text.
        if (erro)
            for (size_t k : novos)
                if (auto motivo = EmSavepoint(conn_, "zepra_lancamento", [&] {
                        conn_.execute(sql::InsereLancamentos, parametrosLancamento({k}));
                    }))
                    e.pedagio[k].push_back(*motivo);
    }

    QVariant fornecedor = conn_.queryValue(sql::FornecedorEmpresa, {{"CODIGO_EMPRESA", empresa_}});
    if (fornecedor.isNull()) {
        // As with the category, the missing supplier is reported for each route and the items are
        // still attempted, with supplier 0.
        for (size_t k : rotas) e.pedagio[k].push_back(kSemFornecedor);
        fornecedor = 0;
    }

    auto parametrosItens = [&](const std::vector<size_t>& quais) {
        Lista romaneios, valores;
        for (size_t k : quais) {
            romaneios.inteiro(r.numerosRomaneios[k]);
            // The toll may be dereferenced because rotas holds only routes whose toll is above
            // zero.
            valores.numero(*plano.rotas[k].pedagio);
        }
        return db::Params{{"TIPO", tipo},
                          {"HOJE", hoje},
                          {"GRUPO", grupo},
                          {"FORNECEDOR", fornecedor.toInt()},
                          {"SITUACAO_APROVACAO", aprovacao == 1 ? QStringLiteral("P") : QStringLiteral("A")},
                          {"AGORA", r.dataImportacao},
                          {"ROMANEIOS", romaneios.fim()},
                          {"VALORES", valores.fim()}};
    };
    // Same pattern as the launches: all items together, and one route at a time only when that
    // fails.
    const auto erro = EmSavepoint(conn_, "zepra_itens_pedagio",
                                  [&] { conn_.execute(sql::GravaItensPedagio, parametrosItens(rotas)); });
    if (erro)
        for (size_t k : rotas)
            if (auto motivo = EmSavepoint(conn_, "zepra_item_pedagio", [&] {
                    conn_.execute(sql::GravaItensPedagio, parametrosItens({k}));
                }))
                e.pedagio[k].push_back(*motivo);
}

void ImportadorRetorno::AtualizaCoordenadas(Execucao& e) {
    // the last line of a place or client wins; a pair that is not two numbers changes nothing
    std::map<long long, std::pair<QString, QString>> locais, clientes;
    // Details are read by the order's position, so both lists must have the same length.
    if (e.plano.detalhes.size() != e.plano.pedidos.size()) return;
    for (size_t i = 0; i < e.plano.pedidos.size(); ++i) {
        if (e.r.pedidos[i].motivo != MotivoPedido::Aceito) continue;
        const PedidoPlano& p = e.plano.pedidos[i];
        const DetalhePedido& d = e.plano.detalhes[i];
        const QString lat = Apara(d.latitude).toString(), lon = Apara(d.longitude).toString();
        if (!LeNumeroDecimal(lat) || !LeNumeroDecimal(lon)) continue;
        // Cannot miss: acceptance required this order to be in estados.
        const EstadoPedido& estado = e.estados.at(*Inteiro(p.pedido));
        // A delivery place takes precedence, and the client's coordinates are then left alone.
        // Assigning by key makes a later line replace an earlier one.
        if (estado.localEntrega > 0) {
            locais[estado.localEntrega] = {lat, lon};
        } else if (d.codigoCliente) {
            // only the order's own client: a code of another client in the line is ignored
            const auto cliente = Inteiro(*d.codigoCliente);
            if (cliente && *cliente == estado.cliente) clientes[*cliente] = {lat, lon};
        }
    }
    // Sends one map as three parallel arrays. Its keys are unique, so each place or client appears
    // once in the statement and the outcome does not depend on the order of updates.
    auto grava = [this](const char* texto, const std::map<long long, std::pair<QString, QString>>& alvo) {
        if (alvo.empty()) return;
        Lista chaves, lats, lons;
        for (const auto& [chave, par] : alvo) {
            chaves.inteiro(chave);
            lats.texto(par.first);
            lons.texto(par.second);
        }
        conn_.execute(texto, {{"CHAVES", chaves.fim()}, {"LATITUDES", lats.fim()}, {"LONGITUDES", lons.fim()}});
    };
    grava(sql::CoordenadasLocais, locais);
    grava(sql::CoordenadasClientes, clientes);
}

// Builds the list in reading order: for each route its own problems first, then its orders in file
// order. On the way it adds route, vehicle and toll problems to r.contador; the refused orders
// were counted by Executa and are not counted again.
void ImportadorRetorno::RegistraInconsistencias(Execucao& e) {
    const PlanoImportacao& plano = e.plano;
    ResultadoImportacao& r = e.r;
    QDateTime data = r.dataImportacao;
    // Some profiles store only the day; the time is set to midnight for the table and for the list
    // alike.
    if (perfil_.inconsistenciaSemHora) data = QDateTime(data.date(), QTime(0, 0));

    // one text per message, shared by the rows that carry it
    std::map<std::pair<MotivoPedido, long long>, QString> mensagens;
    // The manifest is part of the key only where it appears in the text, so all cancelled orders
    // share one entry. References into a std::map stay valid while others are inserted.
    auto mensagem = [&](MotivoPedido motivo, long long romaneio) -> const QString& {
        QString& t = mensagens[{motivo, motivo == MotivoPedido::Romaneio ? romaneio : 0}];
        if (t.isNull()) t = MensagemPedido(motivo, romaneio);
        return t;
    };
    std::vector<Inconsistencia> linhas;
    {
        // at most one row per route's refusal, plate and toll problem, and one per order
        size_t maximo = plano.pedidos.size();
        for (size_t k = 0; k < plano.rotas.size(); ++k) maximo += 2 + e.pedagio[k].size();
        linhas.reserve(maximo);
    }
    // A row for the route itself carries order 0, which the clean-up below relies on to tell it
    // from an order's row.
    auto adiciona = [&](size_t k, double pedido, const QString& texto, const QString& placa, int linha) {
        Inconsistencia i;
        i.romaneio = r.numerosRomaneios[k];
        i.pedido = pedido;
        i.descricao = texto;
        i.placa = placa;
        i.dataImportacao = data;
        i.linha = linha;
        linhas.push_back(std::move(i));
    };
    for (size_t k = 0; k < plano.rotas.size(); ++k) {
        const RotaPlano& rota = plano.rotas[k];
        if (rota.recusa) {
            adiciona(k, 0, *rota.recusa, rota.placa, rota.linha);
            ++r.contador;
        } else {
            if (e.veiculos[k] < 1) {
                adiciona(k, 0, MsgVeiculoNaoCadastrado, rota.placa, rota.linha);
                // The row is always listed, but it makes the import inconsistent only when the
                // profile says so.
                if (perfil_.veiculoNaoCadastradoConta) ++r.contador;
            }
            for (const QString& texto : e.pedagio[k]) {
                adiciona(k, 0, texto, rota.placa, rota.linha);
                ++r.contador;
            }
        }
        for (size_t i : e.pedidosDa[k]) {
            const ResultadoPedido& rp = r.pedidos[i];
            const PedidoPlano& p = plano.pedidos[i];
            QString texto;
            if (rp.motivo == MotivoPedido::Recusado)
                texto = p.recusa.value_or(QString());
            else if (rp.motivo == MotivoPedido::Coordenada)
                texto = MensagemCoordenadas(plano.detalhes[i]).value_or(QString());
            else
                texto = mensagem(rp.motivo, rp.romaneioAnterior);
            // Leaves out accepted orders and those whose reason is already given elsewhere.
            if (texto.isEmpty()) continue;
            adiciona(k, p.pedido, texto, p.placaInconsistencia, p.linha);
        }
    }
    if (linhas.empty()) return;

    // Drawn for all rows before duplicates are dropped, so the stored ids may have gaps.
    const auto ids = Sequencia(conn_, sql::NumerosInconsistencias, linhas.size());
    for (size_t i = 0; i < linhas.size() && i < ids.size(); ++i) linhas[i].id = ids[i];

    if (perfil_.gravaInconsistencias) {
        // a failed order's earlier rows go first (of this import too: its last row stays);
        // route rows (order 0) are never taken for an order's
        std::unordered_map<long long, size_t> ultima;
        // Later rows overwrite earlier ones, leaving the position of each order's last row.
        for (size_t i = 0; i < linhas.size(); ++i)
            if (const auto k = Inteiro(linhas[i].pedido); k && *k != 0) ultima[*k] = i;
        std::vector<Inconsistencia> mantidas;
        Lista limpar;
        for (const auto& [pedido, pos] : ultima) limpar.inteiro(pedido);
        for (size_t i = 0; i < linhas.size(); ++i) {
            const auto k = Inteiro(linhas[i].pedido);
            // With rows 0 and 3 for order 500, ultima holds 3: row 0 is dropped and row 3 kept.
            // Route rows pass because of the test for 0. The counter is not reduced by this.
            if (k && *k != 0 && ultima[*k] != i) continue;
            mantidas.push_back(std::move(linhas[i]));
        }
        linhas = std::move(mantidas);
        // Must run before the insert below, otherwise it would delete the rows just written for
        // the same orders.
        if (!ultima.empty()) conn_.execute(sql::LimpaInconsistencias, {{"PEDIDOS", limpar.fim()}});
        Lista ids, romaneios, pedidos, descricoes, placas;
        for (const auto& l : linhas) {
            ids.inteiro(l.id);
            romaneios.inteiro(l.romaneio);
            pedidos.numero(l.pedido);
            descricoes.texto(l.descricao);
            placas.texto(l.placa);
        }
        conn_.execute(sql::InsereInconsistencias, {{"CODIGO_EMPRESA", empresa_},
                                                   {"ID_RETORNO", r.idRetorno},
                                                   {"DATA_IMPORTACAO", data},
                                                   {"IDS", ids.fim()},
                                                   {"ROMANEIOS", romaneios.fim()},
                                                   {"PEDIDOS", pedidos.fim()},
                                                   {"DESCRICOES", descricoes.fim()},
                                                   {"PLACAS", placas.fim()}});
    }
    {
        // Sent whether or not the rows were stored, with the ids that remain after the clean-up.
        Lista lista;
        lista.reserva(linhas.size());
        for (const auto& l : linhas) lista.inteiro(l.id);
        conn_.execute(sql::ListaInconsistencias, {{"IDS", lista.fim()}});
    }
    r.inconsistencias = std::move(linhas);
}

// Fills r.romaneios for callers that asked for the details. It must run while the import's rows
// still exist, which is why Executa calls it before each possible rollback.
void ImportadorRetorno::LeRomaneios(Execucao& e) {
    // from what the import wrote; only the delivery sequence, the server's work, is read back
    const PlanoImportacao& plano = e.plano;
    ResultadoImportacao& r = e.r;
    // Maps a route to its place in r.romaneios, which is shorter when routes were refused or
    // manifests removed; SIZE_MAX marks a route without one.
    std::vector<size_t> indice(plano.rotas.size(), SIZE_MAX);
    for (size_t k = 0; k < plano.rotas.size(); ++k) {
        if (!e.romaneioExiste[k]) continue;
        const RotaPlano& rota = plano.rotas[k];
        RomaneioCriado m;
        m.numero = r.numerosRomaneios[k];
        m.placa = rota.placa;
        m.codigoVeiculo = e.veiculos[k];
        m.distancia = rota.distancia;
        if (rota.pedagio) m.pedagio = *rota.pedagio;
        indice[k] = r.romaneios.size();
        r.romaneios.push_back(std::move(m));
    }
    Lista pedidos;
    bool algum = false;
    for (size_t i = 0; i < plano.pedidos.size(); ++i) {
        if (r.pedidos[i].motivo != MotivoPedido::Aceito) continue;
        const size_t m = indice[plano.pedidos[i].rota];
        if (m == SIZE_MAX) continue;
        const long long pedido = *Inteiro(plano.pedidos[i].pedido);
        // RETORNO_ROTEIRIZADOR_PEDIDO.ORDEM_CARREGAMENTO is an integer column
        r.romaneios[m].pedidos.push_back({pedido, QVariant(qRound64(plano.pedidos[i].ordemCarregamento)), QVariant()});
        pedidos.inteiro(pedido);
        algum = true;
    }
    if (algum) {
        // Orders the query does not return keep the null sequence they were created with.
        std::unordered_map<long long, QVariant> sequencia;
        const auto q = conn_.query(sql::SequenciasEntrega, {{"PEDIDOS", pedidos.fim()}});
        sequencia.reserve(q.rows.size());
        for (const auto& l : q.rows) sequencia.emplace(l[0].toLongLong(), l[1]);
        for (RomaneioCriado& m : r.romaneios)
            for (RomaneioCriado::Pedido& p : m.pedidos)
                if (const auto s = sequencia.find(p.pedido); s != sequencia.end()) p.sequenciaEntrega = s->second;
    }
    // each manifest's orders in loading order, then by number
    for (RomaneioCriado& m : r.romaneios)
        std::sort(m.pedidos.begin(), m.pedidos.end(), [](const auto& a, const auto& b) {
            // Loading order and number of (2, 900), (1, 50) and (2, 100) come out as orders 50,
            // 100, 900; the number settles ties, so the output is the same on each run.
            const long long oa = a.ordemCarregamento.toLongLong(), ob = b.ordemCarregamento.toLongLong();
            return oa != ob ? oa < ob : a.pedido < b.pedido;
        });
}

} // namespace zepra::retornos
