// The statements of the order lists and of the remittance against the ones they replaced
// (consultas_anteriores.h; the remittance's read the lists through the view): on the demo
// data and on a generated database, both must print the same rows in the same order with the
// same texts, cell by cell as the server renders them.
#include "consultas_anteriores.h"

#include "common/db/named_params.h"
#include "routing/consultas_integracao.h"
#include "routing/remittance/consultas_remessa.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <optional>
#include <string>
#include <vector>

using namespace zepra;

namespace {

// One order list as a test parameter: the earlier statement and the current one, plus a name that
// serves as test suffix and as failure context.
struct Lista {
    const char* nome;
    const char* anterior;
    const char* atual;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Lista;
// failures then show the list's name instead of the raw bytes of the struct.
void PrintTo(const Lista& l, std::ostream* os) { *os << l.nome; }

// Each entry becomes one instance of every EquivalenciaListas test. The names end up in test
// names, so they must be unique and hold only letters, digits or underscores.
const Lista kListas[] = {
    {"pendentes", test::anteriores::Q_Pedidos, routing::sql::Q_Pedidos},
    {"inconsistentes", test::anteriores::Q_PedidosInconsistente, routing::sql::Q_PedidosInconsistente},
    {"enviados", test::anteriores::Q_PedidosEnviados, routing::sql::Q_PedidosEnviados},
};

using Celula = std::optional<std::string>;
// When erro is set, colunas and linhas stay empty; a statement that runs but finds nothing still
// has its colunas.
struct Resultado {
    std::vector<std::string> colunas;
    std::vector<std::vector<Celula>> linhas;
    std::string erro;  ///< the server's error, when the statement failed
};

// The rows as the server renders them (text), so a change of scale or type shows too.
Resultado Executa(const db::Connection& conn, const std::string& sql, const db::Params& p) {
    // Turns the named binds into positional ones; t.names gives the name behind each position, so
    // the values must be pushed in that order.
    const db::TranslatedSql t = db::translateNamedParams(sql);
    // iso owns the texts and ptrs only points into them. The pointers are taken in a second loop,
    // once iso has stopped growing, because a reallocation would move the strings and leave
    // earlier pointers dangling.
    std::vector<std::string> iso;
    std::vector<const char*> ptrs;
    for (const auto& nome : t.names) {
        const QVariant& v = p.get(nome);
        // Dates go as yyyy-MM-dd, which the server reads the same way under any DateStyle. A null
        // value is sent as empty text and not as NULL, since no pointer in ptrs is ever null.
        iso.push_back(v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate).toStdString()
                                                     : v.toString().toStdString());
    }
    for (const auto& s : iso) ptrs.push_back(s.c_str());
    // No parameter types are given, so the server infers them from the statement as it would for
    // untyped literals; the final 0 asks for results in text format.
    PGresult* r = PQexecParams(conn.handle(), t.text.c_str(), static_cast<int>(ptrs.size()), nullptr,
                               ptrs.data(), nullptr, nullptr, 0);
    Resultado out;
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        // The message belongs to the result, so it is copied into the string before PQclear frees
        // it.
        out.erro = PQresultErrorMessage(r);
        PQclear(r);
        return out;
    }
    for (int c = 0; c < PQnfields(r); ++c) out.colunas.push_back(PQfname(r, c));
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<Celula> linha;
        // PQgetvalue gives an empty string for a NULL, so PQgetisnull is asked first; otherwise a
        // change from NULL to '' would pass as equal.
        for (int c = 0; c < PQnfields(r); ++c)
            linha.push_back(PQgetisnull(r, i, c) ? Celula() : Celula(PQgetvalue(r, i, c)));
        out.linhas.push_back(std::move(linha));
    }
    PQclear(r);
    return out;
}

// Text is quoted and a missing value is not, so a failure tells the text 'NULL' from a real NULL.
std::string Descreve(const Celula& c) { return c ? "'" + *c + "'" : "NULL"; }

// The database of each test: the demo data or a generated one, in a transaction rolled back.
class BaseComparada : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the connection is obtained again
    // and the row count starts from zero every time.
    db::Connection conn = test::connect();
    // Rows found equal so far. The tests demand a minimum at the end, because two empty results
    // are equal too and would prove nothing.
    size_t linhasComparadas = 0;

    // The open transaction is also what allows the SAVEPOINT in Compara, which PostgreSQL accepts
    // only inside a transaction block.
    void SetUp() override { conn.executeScript("BEGIN"); }
    void TearDown() override { conn.executeScript("ROLLBACK"); }

    // A failed ASSERT only leaves this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void ExecutaArquivo(const QString& caminho) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        conn.executeScript(f.readAll().toStdString());
    }

    // The scripts run in file name order, so a script that depends on another's tables or rows
    // must sort after it. The telephones come last because they are derived from the entities
    // already loaded.
    void CarregaDemo() {
        const QDir pasta(QStringLiteral(ZEPRA_PASTA_DEMO));
        for (const QString& nome : pasta.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name))
            ASSERT_NO_FATAL_FAILURE(ExecutaArquivo(pasta.filePath(nome)));
        TelefonesVariados();
    }

    // The updates overlap and their order counts. Item 143 (11 x 13) ends with the values of the
    // second one, a NULL quantidade_expedido. Item 323 (17 x 19) has already become 'P' when the
    // fifth update asks for 'U', so it keeps its product.
    void CarregaGerado() {
        ASSERT_NO_FATAL_FAILURE(ExecutaArquivo(QStringLiteral(ZEPRA_GERADOR)));
        conn.execute("SELECT zepra_bench.gerar(3000, 3)");
        // every kind of item the rules tell apart, on some of the orders
        conn.executeScript(R"SQL(
            UPDATE zepra_ven.item_pedido SET expedido = 1, quantidade_expedido = 0,
                   quantidade_peso = quantidade * 1.5, modo_embarque = 'B'
             WHERE sequencial_item_pedido % 11 = 0;
            UPDATE zepra_ven.item_pedido SET expedido = 1, quantidade_expedido = NULL,
                   quantidade_peso = 0, modo_embarque = ''
             WHERE sequencial_item_pedido % 13 = 0;
            UPDATE zepra_ven.item_pedido SET tipo_unidade_medida = 'P', peso_medio_estoque = 0.7
             WHERE sequencial_item_pedido % 17 = 0;
            UPDATE zepra_ven.item_pedido SET sequencial_produto = NULL
             WHERE sequencial_item_pedido % 19 = 0 AND tipo_unidade_medida = 'U';
            UPDATE zepra_ven.item_pedido SET rotulo = 1 WHERE sequencial_item_pedido % 23 = 0;
            UPDATE zepra_ven.produto SET codigo_unidade_peso = NULL WHERE sequencial_produto % 3 = 0;
            UPDATE zepra_ven.produto SET situacao = 1 WHERE sequencial_produto % 29 = 0;
        )SQL");
        TelefonesVariados();
    }

    // Both statements with the same binds; every cell must match.
    void Compara(const std::string& anterior, const std::string& atual, const db::Params& p,
                 const std::string& contexto) {
        // Both statements must start from the same state. ROLLBACK TO also revives a transaction
        // that a failed statement has aborted, and it keeps the savepoint, so the same one serves
        // after each statement.
        conn.executeScript("SAVEPOINT comparacao");
        const Resultado antes = Executa(conn, anterior, p);
        conn.executeScript("ROLLBACK TO SAVEPOINT comparacao");
        const Resultado agora = Executa(conn, atual, p);
        conn.executeScript("ROLLBACK TO SAVEPOINT comparacao");
        // If both fail with the same message, the remaining checks compare empty results and add
        // no rows to the count.
        ASSERT_EQ(antes.erro, agora.erro) << contexto;  // a failure must stay the same failure
        ASSERT_EQ(antes.colunas, agora.colunas) << contexto;
        // Equal column lists and row counts are established first, so the loops below can index
        // both results with the same i and c.
        ASSERT_EQ(antes.linhas.size(), agora.linhas.size()) << contexto;
        for (size_t i = 0; i < antes.linhas.size(); ++i)
            for (size_t c = 0; c < antes.colunas.size(); ++c)
                ASSERT_EQ(antes.linhas[i][c], agora.linhas[i][c])
                    << contexto << ", linha " << i << ", coluna " << antes.colunas[c] << ": "
                    << Descreve(antes.linhas[i][c]) << " antes, " << Descreve(agora.linhas[i][c])
                    << " agora";
        // Reached only when every cell matched, as each ASSERT above returns on failure.
        linhasComparadas += antes.linhas.size();
    }

    // Telephones the choice must get right: not the main one, blank and missing area
    // codes, types in the order commercial, mobile, residential, fax, ties by id.
    void TelefonesVariados() {
        // With n as the entity's rank by id, 7 gets all five telephones, 5 the four that are not
        // main, and 3 only 'R' and 'F'. An entity meeting several conditions still gets each row
        // once. The DELETE then strips the 4th and 5th entities of every telephone, covering the
        // case of none at all.
        conn.executeScript(R"SQL(
            WITH e AS (SELECT id_entidade, row_number() OVER (ORDER BY id_entidade) AS n
                         FROM zepra_ven.entidade)
            INSERT INTO zepra_ven.entidade_telefone (id_entidade, tipo, ddd, numero, principal)
            SELECT id_entidade, t.tipo, t.ddd, t.numero || n, t.principal
              FROM e CROSS JOIN (VALUES ('F', ' 11 ', ' 9999-', 0), ('R', '', '8888-', 0),
                                        ('M', NULL, '7777-', 0), ('C', '21', '6666-', 0),
                                        ('M', '31', '5555-', 1)) t (tipo, ddd, numero, principal)
             WHERE n % 7 = 0 OR (n % 5 = 0 AND t.principal = 0) OR (n % 3 = 0 AND t.tipo IN ('R', 'F'));
            DELETE FROM zepra_ven.entidade_telefone WHERE id_entidade IN
              (SELECT id_entidade FROM zepra_ven.entidade ORDER BY id_entidade OFFSET 3 LIMIT 2);
        )SQL");
    }
};

class EquivalenciaListas : public BaseComparada, public ::testing::WithParamInterface<Lista> {
protected:
    // Hides the base method of the same name, hence the qualified call; the binds are the three
    // that the list statements take.
    void Compara(int empresa, const QDate& de, const QDate& ate, const std::string& contexto) {
        BaseComparada::Compara(GetParam().anterior, GetParam().atual,
                               {{"CODIGO_EMPRESA", empresa}, {"DATA_INICIAL", de}, {"DATA_FINAL", ate}},
                               contexto);
    }

    // Each company under each period filter, over the whole span of the data and over a
    // slice of it.
    void ComparaTudo(const QDate& inicio, const QDate& fim) {
        // A failed comparison returns only from Compara, so the loops go on and one run reports
        // every company, filter and period that differs.
        const auto empresas = conn.query("SELECT codigo_empresa FROM zepra_fis.empresa ORDER BY 1");
        for (const char* filtro : {"F", "E", "T"}) {
            // No WHERE, so the filter changes for all companies. It runs before Compara sets its
            // savepoint, so the rollbacks there leave it in place for both statements.
            conn.execute("UPDATE zepra_ven.parametros SET roteirizar_pedidos_filtro = :F", {{"F", QString(filtro)}});
            for (const auto& e : empresas.rows) {
                const int empresa = e[0].toInt();
                const std::string ctx = std::string(GetParam().nome) + ", empresa " +
                                        std::to_string(empresa) + ", filtro " + filtro;
                Compara(empresa, inicio, fim, ctx + ", tudo");
                // The slice runs from a third to half of the span, in whole days: for 401 days it
                // goes from day 133 to day 200.
                Compara(empresa, inicio.addDays(inicio.daysTo(fim) / 3), inicio.addDays(inicio.daysTo(fim) / 2),
                        ctx + ", um trecho");
            }
        }
    }

};

} // namespace

TEST_P(EquivalenciaListas, MesmasLinhasNosDadosDeDemonstracao) {
    ASSERT_NO_FATAL_FAILURE(CarregaDemo());
    // LEAST and GREATEST skip NULLs in PostgreSQL, so a date column with no values does not spoil
    // the limits. The extra day on each side keeps the outermost orders strictly inside the
    // period.
    const auto limites = conn.query(
        "SELECT LEAST(min(data_emissao), min(data_entrega), min(data_faturamento)) - 1,"
        " GREATEST(max(data_emissao), max(data_entrega), max(data_faturamento)) + 1 FROM zepra_ven.pedido");
    ASSERT_NO_FATAL_FAILURE(ComparaTudo(limites.rows[0][0].toDate(), limites.rows[0][1].toDate()));
    // The count adds up over filters, companies and both periods, so one order may be counted
    // several times.
    EXPECT_GT(linhasComparadas, 20u) << "the demo data should fill the list";
}

TEST_P(EquivalenciaListas, MesmasLinhasNumBancoGerado) {
    ASSERT_NO_FATAL_FAILURE(CarregaGerado());
    ASSERT_NO_FATAL_FAILURE(ComparaTudo(QDate::currentDate().addDays(-400), QDate::currentDate().addDays(1)));
    EXPECT_GT(linhasComparadas, 300u) << "the generated data should fill the list";
}

INSTANTIATE_TEST_SUITE_P(Listas, EquivalenciaListas, ::testing::ValuesIn(kListas),
                         [](const auto& info) { return std::string(info.param.nome); });

// ---- remittance ---------------------------------------------------------------------------

namespace {

// Only the current statement is stored; the one to compare it with is derived from it by
// PelaVisao.
struct ConsultaRemessa {
    const char* nome;
    const char* sql;
};

void PrintTo(const ConsultaRemessa& c, std::ostream* os) { *os << c.nome; }

const ConsultaRemessa kRemessa[] = {
    {"qryRemessaCliente", remessa::sql::qryRemessaCliente},
    {"qryRemessaPedido", remessa::sql::qryRemessaPedido},
    {"qryRemessaItensPedidos", remessa::sql::qryRemessaItensPedidos},
    {"qryRemessaProduto", remessa::sql::qryRemessaProduto},
    {"qryCargaInicialProduto", remessa::sql::qryCargaInicialProduto},
    {"qryRemessaVeiculo", remessa::sql::qryRemessaVeiculo},
};

// The statement as it read the lists before: straight from the view.
std::string PelaVisao(std::string sql) {
    // The match is on the exact text, spacing and case included. For key 2, "(SELECT L.NUMERO FROM
    // ZEPRA.CLAUSULA_IN_NUMEROS(2) L (NUMERO))" becomes "(SELECT NUMERO FROM ZEPRA.CLAUSULA_IN
    // WHERE CHAVE = 2)".
    for (int chave = 1; chave <= 4; ++chave) {
        const std::string funcao = "(SELECT L.NUMERO FROM ZEPRA.CLAUSULA_IN_NUMEROS(" +
                                   std::to_string(chave) + ") L (NUMERO))";
        const std::string visao = "(SELECT NUMERO FROM ZEPRA.CLAUSULA_IN WHERE CHAVE = " +
                                  std::to_string(chave) + ")";
        // The search resumes at the replaced text, which does not contain the searched one, so the
        // loop moves on and ends.
        for (size_t i = sql.find(funcao); i != std::string::npos; i = sql.find(funcao, i))
            sql.replace(i, funcao.size(), visao);
    }
    return sql;
}

class EquivalenciaRemessa : public BaseComparada,
                            public ::testing::WithParamInterface<ConsultaRemessa> {
protected:
    // Lists 1 (a share of the company's orders), 2 (vehicles), 3 and 4 (families, groups),
    // then each company.
    void ComparaListas(const std::string& contexto, int parte) {
        // Called for several values of parte within one transaction, so the lists of the previous
        // round are removed first. They are filled outside Compara's savepoint, and both
        // statements therefore read the same lists.
        conn.execute("DELETE FROM zepra.clausula_in");
        // A parte of 1 takes every order, 3 only the ids divisible by 3. Orders of all companies
        // go in; the company is narrowed only by the bind of the statement.
        conn.execute("INSERT INTO zepra.clausula_in (chave, numero) SELECT 1, sequencial_pedido"
                     " FROM zepra_ven.pedido WHERE sequencial_pedido % :P = 0", {{"P", parte}});
        conn.execute("INSERT INTO zepra.clausula_in (chave, numero) SELECT 2, codigo_equipamento"
                     " FROM zepra_fro.equipamento WHERE codigo_equipamento % :P = 0", {{"P", parte}});
        conn.execute("INSERT INTO zepra.clausula_in (chave, numero) SELECT 3, codigo_familia"
                     " FROM zepra_mat.familia WHERE codigo_familia % :P = 0", {{"P", parte}});
        // List 4 ignores parte and takes the odd codes, so it is partial even when the other lists
        // are full.
        conn.execute("INSERT INTO zepra.clausula_in (chave, numero) SELECT 4, codigo_grupo"
                     " FROM zepra_mat.grupo WHERE codigo_grupo % 2 = 1");
        const std::string atual = GetParam().sql;
        const std::string anterior = PelaVisao(atual);
        // Had the replacement matched nothing, the statement would be compared with itself and
        // always pass.
        ASSERT_NE(anterior, atual) << "the statement reads no list";
        const auto empresas = conn.query("SELECT codigo_empresa FROM zepra_fis.empresa ORDER BY 1");
        for (const auto& e : empresas.rows) {
            db::Params p;
            p.set("CODIGO_EMPRESA", e[0].toInt());
            BaseComparada::Compara(anterior, atual, p,
                                   std::string(GetParam().nome) + ", " + contexto + ", empresa " +
                                       e[0].toString().toStdString() + ", 1 em " + std::to_string(parte));
        }
    }
};

} // namespace

TEST_P(EquivalenciaRemessa, MesmasLinhasNosDadosDeDemonstracao) {
    ASSERT_NO_FATAL_FAILURE(CarregaDemo());
    // First with full lists, then with a third of the ids, so that the filtering by list also
    // matters.
    for (int parte : {1, 3}) ASSERT_NO_FATAL_FAILURE(ComparaListas("demonstração", parte));
    EXPECT_GT(linhasComparadas, 10u) << "the demo data should give rows";
}

TEST_P(EquivalenciaRemessa, MesmasLinhasNumBancoGerado) {
    ASSERT_NO_FATAL_FAILURE(CarregaGerado());
    for (int parte : {1, 7}) ASSERT_NO_FATAL_FAILURE(ComparaListas("gerado", parte));
    EXPECT_GT(linhasComparadas, 50u) << "the generated data should give rows";
}

INSTANTIATE_TEST_SUITE_P(Remessa, EquivalenciaRemessa, ::testing::ValuesIn(kRemessa),
                         [](const auto& info) { return std::string(info.param.nome); });
