/*
 * Generates real remittance files into a temporary folder and checks their names, bytes or cells,
 * the messages shown and the progress reported. Roteirizador lists become text files that are
 * compared byte by byte with hand-written ones; Visilog lists become .xls workbooks that a Python
 * script reads back as JSON. Names carry the database server's time, so tests read that clock
 * around a call to know which names are possible. A scripted interaction answers the questions and
 * records what the user would have seen.
 */
#include "apoio_remessa.h"

#include "routing/remittance/arquivo_remessa.h"

#include "common/forms/excecao.h"
#include "common/interaction.h"
#include "common/u_zepra.h"
#include "support/test_database.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

using namespace zepra;
using namespace zepra::remessa;
using namespace zepra::remessa::teste;
using nlohmann::json;

namespace {

// The stamp of a server time as a Brazilian workstation writes it, computed here on its own.
QString Carimbo(const QDateTime& t) {
    // At exactly midnight the time part disappears: 14/12/2026 00:00:00 gives 14122026, and one
    // second later gives 14122026_000001.
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("ddMMyyyy"))
                                   : t.toString(QStringLiteral("ddMMyyyy_HHmmss"));
}

// Reads the workbook with a separate program, so the writer is not checked by its own code. The
// result is an array of sheets. A script that does not start, takes over 60 seconds or exits with
// an error is recorded as a failure and gives an empty array, which then stops the callers at
// their ASSERT on the sheet count.
json LePlanilha(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {PastaTestes() + QStringLiteral("/le_planilha.py"), caminho});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "xlrd: " << p.readAllStandardError().toStdString();
        return json::array();
    }
    return json::parse(p.readAllStandardOutput().toStdString());
}

// Rows and columns count from zero. A null result means that the sheet stores no cell there, which
// is how the tests recognise an empty one. The pointer refers into folha, so the parsed workbook
// must outlive it.
const json* Celula(const json& folha, int linha, int coluna) {
    for (const auto& c : folha["cells"])
        if (c["row"] == linha && c["col"] == coluna) return &c;
    return nullptr;
}

// The width Excel shows for a stored COLINFO width (1/256 of the 7-pixel digit, with 5
// pixels of cell padding).
double Largura(const json& folha, size_t coluna) {
    const auto& w = folha["widths"][std::to_string(coluna)];
    // A column without a stored width gives -1, which matches none of the expected widths.
    if (w.is_null()) return -1;
    // For a width of 12 the column has 12 * 7 + 5 = 89 pixels, stored as 3255. Going back, 3255 *
    // 7 / 256 is 89.004, rounded to 89, and (89 - 5) / 7 is 12 again. Without the rounding the
    // exact comparison in the tests would fail.
    const double pixels = std::round(w.get<double>() * 7.0 / 256.0);
    return (pixels - 5.0) / 7.0;
}

// The cell type numbers of xlrd, as the script hands them over in "type".
constexpr int kTexto = 1, kNumero = 2, kData = 3;

// GoogleTest builds a new fixture object for each test, so the folder, the recorded messages and
// the progress all start empty.
class ArquivoRemessa : public ::testing::Test {
protected:
    db::Connection conn = test::connect();
    QTemporaryDir tmp;
    ScriptedInteraction ui;

    void SetUp() override { ASSERT_TRUE(tmp.isValid()); }

    // The name must carry the server's time of the call.
    void EsperaNomeDoMomento(const QString& nome, const QString& prefixo, const QString& ext,
                             const QDateTime& antes, const QDateTime& depois) {
        bool achou = false;
        // The file was named at some moment between the two clock readings, so each one-second
        // step from the first to the last is tried and one match is enough.
        for (QDateTime t = antes; t <= depois && !achou; t = t.addSecs(1))
            achou = nome == prefixo + Carimbo(t) + ext;
        EXPECT_TRUE(achou) << nome.toStdString();
    }

    // The first order fills the fields that the workbook test reads back, with accents, decimals
    // and negative coordinates. The second leaves nearly everything at its default to show what an
    // unset field becomes. VisilogOrderWorkbook repeats these values as literals, so both must
    // change together.
    static ListaRemessa<TPedidoRastreador> PedidosVisilog() {
        ListaRemessa<TPedidoRastreador> l;
        TPedidoRastreador a;
        a.FDocumento = "700001";
        a.FCNPJCliente = "7001";
        a.FNome = "AÇOUGUE SÃO JOÃO";
        a.FDTPrevistaOperacao = QDate(2026, 12, 14);
        a.FPeso = 12.5;
        a.FVolume = 3;
        a.FValor = 368.33;
        a.FTempoServico = 20;
        a.FEndereco = "RUA DAS ACÁCIAS, 100";
        a.FNumero = "100";
        a.FBairro = "CENTRO";
        a.FCidade = "FOZ DO IGUAÇU";
        a.FEstadoUF = "PR";
        a.FCEP = "85851000";
        a.FLongitude = -54.5;
        a.FLatitude = -25.5;
        l.Adiciona(a);
        TPedidoRastreador b;  // without a delivery date
        b.FDocumento = "700002";
        b.FCNPJCliente = "7002";
        l.Adiciona(b);
        return l;
    }

    // An "I" client with data and an "A" client with hardly any. The values are repeated in
    // VisilogClientWorkbook.
    static ListaRemessa<TClienteRastreador> ClientesVisilog() {
        ListaRemessa<TClienteRastreador> l;
        TClienteRastreador n;
        n.FIDEntrada = "I";
        n.FCNPJ = "7001";
        n.FNome = "AÇOUGUE SÃO JOÃO";
        n.FLatitude = -25.5;
        n.FLongitude = -54.5;
        n.FCodRegiao = "3";
        n.FDescRegiao = "OESTE";
        // Lands in the last of the 36 columns, so a column added or dropped anywhere before it
        // shows up in the test.
        n.FLongitudeTransp = 1.25;
        l.Adiciona(n);
        TClienteRastreador a;
        a.FIDEntrada = "A";
        a.FCNPJ = "1008";
        l.Adiciona(a);
        return l;
    }
};

// ---- Roteirizador text files ------------------------------------------------------------

db::Dataset LinhasRoteirizador() {
    // Both rows have their counterpart in the hand-written expected files, so a change here needs
    // the same change there. The first is an ordinary order with accents and null fields.
    db::Dataset d;
    d.defineColumns({{"CODIGO_CLIENTE"}, {"SEQUENCIAL_PEDIDO"}, {"PEDIDO_INATIVO"},
                     {"TOTAL_PESO"}, {"TOTAL_QTDE"}, {"SITUACAO"}, {"RAZAO_SOCIAL"},
                     {"ENDERECO"}, {"CIDADE"}, {"ESTADO"}, {"CEP"}, {"TELEFONE"}, {"FAX"}});
    d.appendRow({7001, qlonglong(700001), QVariant(), 12.5, 3.0, "L",
                 "AÇOUGUE SÃO JOÃO & FILHOS LTDA", "RUA DAS ACÁCIAS, 100", "FOZ DO IGUAÇU",
                 "PARANÁ", "85851000", "(45) 3523-0000", QVariant()});
    // The extreme row: an order number of 19 digits, which would lose its last digits if it passed
    // through a double, a weight of half a thousandth, a quantity with six decimals, a name of
    // over 60 characters, and letters such as Ł that Latin-1 does not have.
    d.appendRow({7007, qlonglong(1234567890123456789LL), "S", 0.0005, 123456789.123456, "L",
                 "DISTRIBUIDORA NACIONAL DE ALIMENTOS CONGELADOS E RESFRIADOS DO NORDESTE",
                 "AV BRASIL", "ŁÓDŹ", "EXTERIOR", QVariant(), QVariant(), "(11) 4000-1234"});
    return d;
}

TEST_F(ArquivoRemessa, RoteirizadorOrderAndClientFiles) {
    const db::Dataset d = LinhasRoteirizador();
    ListaRemessa<TPedidoRoteirizador> pedidos;
    ListaRemessa<TClienteRoteirizador> clientes;
    // Each row feeds both lists, as an order and as a client.
    for (size_t i = 0; i < d.rowCount(); ++i) {
        pedidos.Adiciona(TPedidoRoteirizador::DaLinha(d, i));
        clientes.Adiciona(TClienteRoteirizador::DaLinha(d, i));
    }
    // Read before and after the two calls, so both file names must fall within this interval.
    const QDateTime antes = DataHoraServidor(conn);
    QString nomeClientes, nomePedidos;
    // The two blanks after the folder are there to be trimmed; the path check below expects them
    // gone.
    const auto c = GeraArquivoRemessa(conn, ui, tmp.path() + "  ", clientes, nomeClientes);
    const auto p = GeraArquivoRemessa(conn, ui, tmp.path(), pedidos, nomePedidos);
    const QDateTime depois = DataHoraServidor(conn);

    EXPECT_TRUE(c.completo);
    EXPECT_TRUE(p.completo);
    EsperaNomeDoMomento(nomeClientes, "CLI", ".txt", antes, depois);
    EsperaNomeDoMomento(nomePedidos, "PED", ".txt", antes, depois);
    EXPECT_EQ(c.caminho, tmp.path() + u'/' + nomeClientes);  // the trimmed folder
    EXPECT_TRUE(MesmosBytes(Esperado("roteirizador_clientes.txt"), LeArquivo(c.caminho)));
    EXPECT_TRUE(MesmosBytes(Esperado("roteirizador_pedidos.txt"), LeArquivo(p.caminho)));
    // Each generation first shows "..." and then the label with the file name.
    EXPECT_EQ(ui.progressLabels,
              (std::vector<QString>{"...", "Gerando Arquivo " + nomeClientes + "...", "...",
                                    "Gerando Arquivo " + nomePedidos + "..."}));
    EXPECT_EQ(ui.lastMaximum, 2);
    // The last position reported for two rows is 1 of 2, not 2 of 2.
    EXPECT_EQ(ui.lastPosition, 1);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ArquivoRemessa, EmptyFolderStopsTheGeneration) {
    ListaRemessa<TPedidoRoteirizador> pedidos;
    pedidos.Adiciona(TPedidoRoteirizador{});
    QString nome = "ANTERIOR";
    // Gives the panel a visible state first, so the maximum of 0 checked below can come only from
    // the call itself.
    ui.setProgress(3, 10);
    // A folder made of blanks counts as not configured. The call shows the error, hides the panel
    // and aborts, and the caller's file name stays as it was.
    EXPECT_THROW(GeraArquivoRemessa(conn, ui, "   ", pedidos, nome), forms::EAbort);
    EXPECT_EQ(nome, "ANTERIOR");
    EXPECT_EQ(ui.messagesOf(MessageKind::Error), std::vector<QString>{MsgCaminhoExportacaoVazio});
    // The check above compares the message with its own constant, so the wording is pinned here
    // separately.
    EXPECT_EQ(MsgCaminhoExportacaoVazio.toStdString(),
              "OPERAÇÃO NÃO PERMITIDA! É necessário configurar o \"Caminho Arquivo Exportação\" "
              "nos Parâmetros Venda aba \"Roteirização\". Por favor verifique.");
    EXPECT_EQ(ui.lastMaximum, 0);  // panel hidden
    EXPECT_TRUE(QDir(tmp.path()).isEmpty());
}

// For text files a folder that does not exist ends in an exception, and the folder is not created.
// Workbooks behave differently; see UnsavedWorkbookIsNotComplete.
TEST_F(ArquivoRemessa, TextFileInMissingFolderPropagates) {
    ListaRemessa<TClienteRoteirizador> clientes;
    clientes.Adiciona(TClienteRoteirizador{});
    QString nome = "ANTERIOR";
    EXPECT_THROW(GeraArquivoRemessa(conn, ui, tmp.path() + "/nao_existe", clientes, nome),
                 std::runtime_error);
    EXPECT_EQ(nome, "ANTERIOR");
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + "/nao_existe"));
}

TEST_F(ArquivoRemessa, ParametersFolder) {
    db::Dataset parametros;
    parametros.defineColumns({{"codigo_empresa"}, {"caminho_gravacao_arquivo_exp"}});
    // No parameter row and a null path both give an empty folder, the case that makes the
    // generation abort.
    EXPECT_EQ(PastaExportacao(parametros), "");
    parametros.appendRow({70, QVariant()});
    EXPECT_EQ(PastaExportacao(parametros), "");
    parametros.setValue(0, 1, "/tmp/exportacao");
    EXPECT_EQ(PastaExportacao(parametros), "/tmp/exportacao");
}

// ---- Visilog workbooks --------------------------------------------------------------------

TEST_F(ArquivoRemessa, VisilogOrderWorkbook) {
    const QDateTime antes = DataHoraServidor(conn);
    QString nome;
    const auto r = GeraArquivoRemessa(conn, ui, tmp.path(), PedidosVisilog(), nome);
    EsperaNomeDoMomento(nome, "PED", ".xls", antes, DataHoraServidor(conn));
    ASSERT_TRUE(r.completo);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(ui.questions.empty());

    const json livro = LePlanilha(r.caminho);
    ASSERT_EQ(livro.size(), 1u);
    const json& f = livro[0];
    EXPECT_EQ(f["name"], "Pedidos_xls");
    // The header row plus the two orders.
    EXPECT_EQ(f["nrows"], 3);
    // Titles in column order with the width expected for each, which is the title's length plus 3:
    // "Documento" has 9 characters and gets 12, "Dt Prevista de Operacao" has 23 and gets 26.
    const std::vector<std::pair<const char*, int>> colunas = {
        {"Documento", 12}, {"CNPJ Cliente", 15}, {"Nome", 7}, {"Dt. Registro", 15},
        {"Dt Prevista de Operacao", 26}, {"Peso", 7}, {"Volume", 9}, {"Valor", 8},
        {"Tempo Servico", 16}, {"Inicio Janela", 16}, {"Fim Janela", 13}, {"Endereco", 11},
        {"Numero", 9}, {"Bairro", 9}, {"Cidade", 9}, {"Estado (UF)", 14}, {"CEP", 6},
        {"Complemento", 14}, {"Referencia", 13}, {"Longitude", 12}, {"Latitude", 11},
        {"Obs.", 7}, {"Tipo Trans (D,I)", 19}, {"Tipo Operacao", 16}};
    for (size_t c = 0; c < colunas.size(); ++c) {
        SCOPED_TRACE(colunas[c].first);
        const json* h = Celula(f, 0, static_cast<int>(c));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ((*h)["type"], kTexto);
        EXPECT_EQ((*h)["value"], colunas[c].first);
        EXPECT_DOUBLE_EQ(Largura(f, c), colunas[c].second);
    }
    // The titles fill columns 0 to 23, so nothing may follow them.
    EXPECT_EQ(Celula(f, 0, 24), nullptr);

    // Fetching the value as a string throws if the cell holds a number, so this also checks that
    // codes such as "700001" were written as text.
    auto texto = [&](int l, int c) { const json* x = Celula(f, l, c); return x ? (*x)["value"].get<std::string>() : std::string("<vazio>"); };
    // A lambda that returns a value cannot use ASSERT, so an absent cell is recorded as a failure
    // and answered with -1e9, which no expected value equals.
    auto numero = [&](int l, int c) {
        const json* x = Celula(f, l, c);
        EXPECT_NE(x, nullptr) << l << "," << c;
        if (!x) return -1e9;
        EXPECT_EQ((*x)["type"], kNumero) << l << "," << c;
        return (*x)["value"].get<double>();
    };
    EXPECT_EQ(texto(1, 0), "700001");
    EXPECT_EQ(texto(1, 1), "7001");
    EXPECT_EQ(texto(1, 2), "AÇOUGUE SÃO JOÃO");
    const json* data = Celula(f, 1, 4);
    // ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(data, nullptr);
    EXPECT_EQ((*data)["type"], kData);
    EXPECT_EQ((*data)["format"], "dd/mm/yyyy");
    EXPECT_EQ((*data)["date"], json::array({2026, 12, 14}));
    EXPECT_DOUBLE_EQ(numero(1, 5), 12.5);
    EXPECT_DOUBLE_EQ(numero(1, 6), 3);
    EXPECT_DOUBLE_EQ(numero(1, 7), 368.33);
    EXPECT_DOUBLE_EQ(numero(1, 8), 20);
    // The start of the time window was not set on this order, yet it is written as the number 0.
    // An unset delivery date, in contrast, leaves no cell at all.
    EXPECT_DOUBLE_EQ(numero(1, 9), 0);
    EXPECT_EQ(texto(1, 11), "RUA DAS ACÁCIAS, 100");
    EXPECT_EQ(texto(1, 14), "FOZ DO IGUAÇU");
    EXPECT_DOUBLE_EQ(numero(1, 19), -54.5);  // Longitude before Latitude
    EXPECT_DOUBLE_EQ(numero(1, 20), -25.5);
    // no delivery date: column 5 empty and without a number format
    EXPECT_EQ(Celula(f, 2, 4), nullptr);
    EXPECT_EQ(texto(2, 0), "700002");
}

TEST_F(ArquivoRemessa, VisilogClientWorkbook) {
    QString nome;
    const auto r = GeraArquivoRemessa(conn, ui, tmp.path(), ClientesVisilog(), nome);
    ASSERT_TRUE(r.completo);
    EXPECT_TRUE(nome.startsWith("CLI") && nome.endsWith(".xls")) << nome.toStdString();
    const json livro = LePlanilha(r.caminho);
    ASSERT_EQ(livro.size(), 1u);
    const json& f = livro[0];
    EXPECT_EQ(f["name"], "Clientes_xls");
    EXPECT_EQ(f["nrows"], 3);
    // The widths follow the same rule as in the order workbook: "ID_Entrada" has 10 characters and
    // gets 13.
    const std::vector<std::pair<const char*, int>> colunas = {
        {"ID_Entrada", 13}, {"CNPJ", 7}, {"Nome", 7}, {"Endereco", 11}, {"Numero", 9},
        {"Referencia", 13}, {"Bairro", 9}, {"Cidade", 9}, {"Estado (UF)", 14}, {"CEP", 6},
        {"Interface", 12}, {"Complemento", 14}, {"Latitude", 11}, {"Longitude", 12},
        {"Tipo Transp (D,I)", 20}, {"Dt. Registro", 15}, {"Inicio Janela", 16},
        {"Fim Janela", 13}, {"Tempo Servico", 16}, {"Cod. Setor", 13}, {"Descr. Setor", 15},
        {"Cod. SubSetor", 16}, {"Descr. SubSetor", 18}, {"Cod Regiao", 13},
        {"Descr. Regiao", 16}, {"Obs.", 7}, {"Endere. Transp", 17}, {"Num. Transp", 14},
        {"CEP Transp", 13}, {"Bairro Transp", 16}, {"Cidade Transp", 16},
        {"Estado (UF) Transp", 21}, {"Complemento Transp", 21}, {"Nome Transp", 14},
        {"Latitude Transp", 18}, {"Longitude Transp", 19}};
    for (size_t c = 0; c < colunas.size(); ++c) {
        SCOPED_TRACE(colunas[c].first);
        const json* h = Celula(f, 0, static_cast<int>(c));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ((*h)["value"], colunas[c].first);
        EXPECT_DOUBLE_EQ(Largura(f, c), colunas[c].second);
    }
    EXPECT_EQ((*Celula(f, 1, 0))["value"], "I");
    EXPECT_EQ((*Celula(f, 2, 0))["value"], "A");
    EXPECT_EQ((*Celula(f, 1, 1))["value"], "7001");
    // The tax number stays text although it is all digits; as a number it would lose leading
    // zeros.
    EXPECT_EQ((*Celula(f, 1, 1))["type"], kTexto);
    // Latitude comes before longitude here, the reverse of the order workbook.
    EXPECT_EQ((*Celula(f, 1, 12))["value"], -25.5);
    EXPECT_EQ((*Celula(f, 1, 12))["type"], kNumero);
    EXPECT_EQ((*Celula(f, 1, 13))["value"], -54.5);
    // The service time was not set on this client and is still written as a number.
    EXPECT_EQ((*Celula(f, 1, 18))["type"], kNumero);
    EXPECT_EQ((*Celula(f, 1, 23))["value"], "3");
    EXPECT_EQ((*Celula(f, 1, 24))["value"], "OESTE");
    EXPECT_EQ((*Celula(f, 1, 35))["value"], 1.25);
}

TEST_F(ArquivoRemessa, OverwriteQuestion) {
    // the names of the next two minutes already exist
    const QDateTime agora = DataHoraServidor(conn);
    // The name depends on the second in which the call runs, so a file is prepared for each of 120
    // seconds. Both generations below must start within that time, or they find a free name and
    // ask nothing.
    for (int s = 0; s < 120; ++s)
        GravaArquivo(tmp.path() + "/PED" + Carimbo(agora.addSecs(s)) + ".xls", "anterior");
    const QString pergunta =
        QStringLiteral("O Arquivo informado já existe. \r\nDeseja sobrescrever o arquivo existente?");

    QString nome = "CLI_ANTERIOR.xls";
    ui.confirmAnswers = {false};
    const auto recusado = GeraArquivoRemessa(conn, ui, tmp.path(), PedidosVisilog(), nome);
    EXPECT_TRUE(recusado.sobrescritaRecusada);
    EXPECT_FALSE(recusado.completo);
    EXPECT_EQ(nome, "CLI_ANTERIOR.xls");  // the name keeps its previous content
    EXPECT_EQ(ui.questions, std::vector<QString>{pergunta});
    // Checking all files shows that the refused run neither changed an existing one nor added one
    // of its own.
    for (const QFileInfo& f : QDir(tmp.path()).entryInfoList(QDir::Files))
        EXPECT_EQ(LeArquivo(f.filePath()), "anterior") << f.fileName().toStdString();

    ui.confirmAnswers = {true};
    const auto aceito = GeraArquivoRemessa(conn, ui, tmp.path(), PedidosVisilog(), nome);
    EXPECT_TRUE(aceito.completo);
    // The recorded questions add up over both calls: one refused, one accepted.
    EXPECT_EQ(ui.questions.size(), 2u);
    EXPECT_NE(nome, "CLI_ANTERIOR.xls");
    const json livro = LePlanilha(aceito.caminho);
    ASSERT_EQ(livro.size(), 1u);
    EXPECT_EQ(livro[0]["name"], "Pedidos_xls");
}

TEST_F(ArquivoRemessa, UnsavedWorkbookIsNotComplete) {
    // Unlike the text files, a workbook that cannot be saved raises no exception: the user gets a
    // warning with the full path and the result says that it is not complete.
    const QString pasta = tmp.path() + "/nao_existe";
    QString nome;
    const auto r = GeraArquivoRemessa(conn, ui, pasta, ClientesVisilog(), nome);
    EXPECT_FALSE(r.completo);
    EXPECT_FALSE(nome.isEmpty());  // the name is still given back
    EXPECT_EQ(ui.messagesOf(MessageKind::Warning),
              std::vector<QString>{"Erro ao Salvar o arquivo no caminho " + pasta + "/" + nome});
    EXPECT_FALSE(QFileInfo::exists(pasta));
}

} // namespace
