// The command line: "romaneio" (the load of a return's manifests, the load sheet of a 60-stop
// manifest read back with pdftotext, the map files) and "historico" (the timeline of an
// order that was imported, undone and imported again), as a user runs them; the import's
// summary names the manifest above the capacity. The command line works in its own
// connection, so what the tests prepare is committed in this program's own database.
#include "common/forms/aplicacao_teste.h"
#include "routing/views/demo_teste.h"
#include "support/cli_teste.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <nlohmann/json.hpp>

using namespace zepra;
using test::RodaCli;
using test::SaidaCli;

namespace {

/// Text of a PDF as pdftotext reads it (pages separated by form feeds).
QString TextoPdf(const QString& caminho) {
    // -layout keeps text that is side by side on the page on the same line, and the final "-"
    // sends it to standard output. A tool that is not installed, or takes over 60 seconds, gives
    // an empty text, which the callers' checks turn into a failure.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the count from pdfinfo's "Pages:" line, independently of what the pages print about
// themselves. Returns -1 when the tool doesn't run or prints no such line.
int PaginasPdf(const QString& caminho) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {caminho});
    if (!p.waitForFinished(60000)) return -1;
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Prepares the committed data that the commands read through their own connection. Nothing is
// rolled back between tests, so a test that imports leaves its orders changed for those after it.
class CliRomaneio : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::CarregaDemo();
        // GoogleTest runs this once per suite, and UsoRomaneio inherits it, so it can run twice in
        // one process. The flag keeps the second run from inserting manifest 36 and its orders
        // again.
        static bool preparado = false;
        if (preparado) return;
        preparado = true;
        // manifest 36 of company 3: 60 orders at 60 delivery places of client 1001, order n
        // with n boxes of 10 kg (gross 10,5 kg) at 19,90 per kg, loaded in the order of n
        db::Connection c = test::connect();
        // All numbers derive from n: order 39060 goes to place 7060 and has item 390601 with 60
        // boxes. Each statement uses rows inserted by those before it, and the sequence function
        // runs last, when the orders are on the manifest. The coordinates are stored as text with
        // four decimals and a point, so n = 1 gives -22.9010. Without the COMMIT the command line
        // would see none of it.
        c.executeScript(R"SQL(
BEGIN;
INSERT INTO zepra_fin.local_entrega (sequencial_local_entrega, codigo_cliente, descricao, endereco,
    numero, bairro, cidade, uf, cep, latitude, longitude)
SELECT 7000 + n, 1001, 'LOJA ' || n, 'Rua das Paradas', n::text, 'Bairro ' || n, 'CAMPINAS', 'SP',
       '13000-000', to_char(-22.9 - n * 0.001, 'FM990.0000'), to_char(-47.0 - n * 0.001, 'FM990.0000')
  FROM generate_series(1, 60) n;
INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, km_final,
    valor_pedagio, codigo_veiculo, codigo_motorista)
VALUES (36, 3, localtimestamp(0), localtimestamp(0), 212.5, 31.4, 4, 1);
INSERT INTO zepra_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, codigo_cliente,
    sequencial_local_entrega, codigo_representante, sequencial_categoria_pedido, situacao, fechado,
    data_emissao, sequencial_romaneio, ordem_carregamento)
SELECT 39000 + n, 39000 + n, 3, 1001, 7000 + n, 1, 1, 'L', 1, CURRENT_DATE, 36, n
  FROM generate_series(1, 60) n;
INSERT INTO zepra_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto,
    quantidade, valor_unitario, expedido, tipo_unidade_medida)
SELECT (39000 + n) * 10 + 1, 39000 + n, 4, n, 19.9, 0, 'U' FROM generate_series(1, 60) n;
SELECT zepra_ven_pkg_romaneio.ajusta_sequencia_pedidos(36);
COMMIT;
)SQL");
    }
};

TEST_F(CliRomaneio, FolhaDeCargaDe60ParadasNaOrdemDeEntrega) {
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("romaneio36.pdf"));
    const SaidaCli s = RodaCli({"--empresa", "3", "romaneio", "--romaneio", "36", "--pdf", pdf.toStdString()});
    ASSERT_EQ(s.codigo, 0) << s.err;
    const QString texto = TextoPdf(pdf);
    ASSERT_FALSE(texto.isEmpty()) << "pdftotext não leu " << pdf.toStdString();

    // every stop once, the last loaded (39060) first
    const auto pedidos = QRegularExpression(QStringLiteral("Pedidos: (39\\d{3})")).globalMatch(texto);
    // Matches come in the order of the text, so this is the order in which the stops are printed.
    std::vector<int> ordem;
    for (auto it = pedidos; it.hasNext();) ordem.push_back(it.next().captured(1).toInt());
    std::vector<int> esperado;
    for (int n = 60; n >= 1; --n) esperado.push_back(39000 + n);
    // Comparing the full lists catches a stop that is missing, repeated or out of place, for
    // instance at a page break.
    EXPECT_EQ(ordem, esperado);
    // the columns the layout puts side by side, as one line of words
    const QString plano = QString(texto).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    EXPECT_TRUE(plano.contains(QStringLiteral("1. SUPERMERCADO SÃO JOÃO LTDA")));
    // The address of place 7060, the stop of the order loaded last.
    EXPECT_TRUE(plano.contains(QStringLiteral("Rua das Paradas, 60 - Bairro 60 - CAMPINAS/SP - CEP 13000-000")));
    EXPECT_TRUE(plano.contains(QStringLiteral("Notas fiscais: não emitidas")));
    EXPECT_TRUE(plano.contains(QStringLiteral("Recebido por:")));

    // totals: 1 + … + 60 = 1.830 boxes of 10 kg
    EXPECT_TRUE(plano.contains(QStringLiteral("Totais do romaneio: 60 paradas, 60 pedidos"))) << plano.right(2000).toStdString();
    // Gross is 1.830 x 10,5 kg = 19.215 kg.
    EXPECT_TRUE(plano.contains(QStringLiteral("Peso bruto: 19.215,00 kg Peso líquido: 18.300,00 kg Volumes: 1.830")));
    // The price is per kg, not per box: 18.300 kg x 19,90 = 364.170,00.
    EXPECT_TRUE(plano.contains(QStringLiteral("Valor: R$ 364.170,00")));
    // 19.215 / 27.000 = 71,17 %, shown with one decimal.
    EXPECT_TRUE(plano.contains(QStringLiteral("71,2 % do peso (19.215,00 kg de 27.000,00 kg)")));
    EXPECT_TRUE(plano.contains(QStringLiteral("Veículo: GHI2J34 - CARRETA FRIGORÍFICA, VOLVO FH 540")));
    // Both come from the manifest's own row, 212.5 and 31.4, not from the stops.
    EXPECT_TRUE(plano.contains(QStringLiteral("Distância: 212,5 km Pedágio: R$ 31,40")));

    // page count: what the pages say and what the file holds
    const int paginas = PaginasPdf(pdf);
    // Also stops here when PaginasPdf returned -1.
    ASSERT_GT(paginas, 3);
    // pdftotext ends each page with a form feed, so the empty part after the last one is dropped.
    // The raw text is needed, because the one-line version has turned the form feeds into blanks.
    const QStringList folhas = texto.split(u'\f', Qt::SkipEmptyParts);
    // Must be fatal: the loop below indexes folhas by page number.
    ASSERT_EQ(folhas.size(), paginas);
    for (int i = 0; i < paginas; ++i)
        EXPECT_TRUE(folhas[i].contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(paginas))) << "página " << i + 1;
    // The command's own report to the user has to give the same count.
    EXPECT_NE(s.out.find("(" + std::to_string(paginas) + " páginas)"), std::string::npos) << s.out;
}

TEST_F(CliRomaneio, OProgramaDesenhaSemTela) {
    // the built program, as a user runs it without a display
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("r.pdf"));
    const QString png = pasta.filePath(QStringLiteral("r.png"));
    // Each output gets a process of its own, since the command refuses two outputs in one call.
    for (const auto& [opcao, arquivo] : {std::pair{QStringLiteral("--pdf"), pdf}, std::pair{QStringLiteral("--png"), png}}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child would otherwise inherit the display settings of the test run, and a platform
        // chosen there could hide that the program can't draw without one.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ZEPRA_ROTEIRIZACAO_EXE),
                {QStringLiteral("--db"), QString::fromStdString(test::conninfo()), QStringLiteral("--empresa"),
                 QStringLiteral("3"), QStringLiteral("romaneio"), QStringLiteral("--romaneio"), QStringLiteral("35"),
                 opcao, arquivo});
        // False when the program doesn't start as well as when it runs over two minutes.
        ASSERT_TRUE(p.waitForFinished(120000));
        // Being over capacity is a warning, not an error, so the exit code stays 0. The error
        // output is read here only if the check fails; on success it is still unread for the next
        // check.
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // manifest 35 of the demo is above its van's capacity
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError())
                        .contains(QStringLiteral("Aviso: Romaneio 35 (CPS3A21): 114,4 % da capacidade")));
        // A missing file has size 0, so this covers both a file never written and one left almost
        // empty.
        EXPECT_GT(QFileInfo(arquivo).size(), 1000) << opcao.toStdString();
    }
    // The warning must be on the sheet itself too, not just on the error output.
    EXPECT_TRUE(TextoPdf(pdf).contains(QStringLiteral("ATENÇÃO: CARGA ACIMA DA CAPACIDADE DO VEÍCULO.")));
}

TEST_F(CliRomaneio, CargaDoRetornoEmTabelaCsvEJson) {
    SaidaCli s = RodaCli({"--empresa", "3", "romaneio", "--retorno", "8"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    // rfind from position 0 asks whether the text starts with "Romaneio", so nothing may be
    // printed before the table's header.
    EXPECT_EQ(s.out.rfind("Romaneio", 0), 0u) << s.out;
    EXPECT_NE(s.out.find("CPS3A21"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("acima da capacidade"), std::string::npos) << s.out;
    // Compared in full: the warning goes to the error output alone, which leaves the table or CSV
    // clean for a pipe or a file.
    EXPECT_EQ(s.err, "Aviso: Romaneio 35 (CPS3A21): 114,4 % da capacidade (514,72 kg de 450,00 kg), acima da "
                     "capacidade.\n");

    s = RodaCli({"--empresa", "3", "romaneio", "--romaneio", "35", "--csv"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    // Semicolons separate the fields because the comma is the decimal mark. Numbers are rounded
    // for display: 514,724 kg becomes 514,72, 217,75 volumes become 218 and 1,00815 m³ becomes
    // 1,008.
    EXPECT_EQ(s.out,
              "Romaneio;Placa;Tipo;Pedidos;Entregas;Peso Bruto (kg);Volumes;Cubagem (m³);Valor;Km;Pedágio;"
              "Capacidade (kg);Capacidade (m³);Uso (%);Carga\n"
              "35;CPS3A21;UTILITÁRIO REFRIGERADO;4;4;514,72;218;1,008;12.823,30;61,3;0,00;450,00;2,800;114,4;"
              "acima da capacidade\n");

    s = RodaCli({"--empresa", "3", "romaneio", "--retorno", "1", "--json"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    // Parses the whole output, so any extra line around the JSON would throw and fail the test.
    const auto j = nlohmann::json::parse(s.out);
    EXPECT_EQ(j["retorno"], 1);
    EXPECT_EQ(j["limiar_alerta_pct"], 95);
    ASSERT_EQ(j["romaneios"].size(), 1u);
    EXPECT_EQ(j["romaneios"][0]["romaneio"], 31);
    EXPECT_EQ(j["romaneios"][0]["nivel"], "normal");
    // The manifest's level is normal, so no warning is due.
    EXPECT_TRUE(s.err.empty()) << s.err;
}

TEST_F(CliRomaneio, MapaEmGeoJsonEKml) {
    QTemporaryDir pasta;
    const QString geo = pasta.filePath(QStringLiteral("r.geojson"));
    SaidaCli s = RodaCli({"--empresa", "3", "romaneio", "--romaneio", "35", "--geojson", geo.toStdString()});
    ASSERT_EQ(s.codigo, 0) << s.err;
    QFile f(geo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto j = nlohmann::json::parse(f.readAll().toStdString());
    EXPECT_EQ(j["type"], "FeatureCollection");
    // GeoJSON puts the longitude first. Swapped values would still be valid JSON, which is why the
    // pair is compared in order.
    EXPECT_EQ(j["features"][0]["geometry"]["coordinates"], nlohmann::json::array({-47.0965, -22.9318}));
    const QString kml = pasta.filePath(QStringLiteral("r.kml"));
    s = RodaCli({"--empresa", "3", "romaneio", "--romaneio", "35", "--kml", kml.toStdString()});
    ASSERT_EQ(s.codigo, 0) << s.err;
    EXPECT_TRUE(QFileInfo(kml).size() > 500);
}

// A refused command. The exit code tells the two kinds apart: 2 when the arguments themselves are
// wrong, 1 when they are well formed but the request can't be met. erro is a part of the message
// expected on the error output.
struct CasoUso {
    const char* nome;
    std::vector<std::string> args;
    int codigo;
    const char* erro;
};

void PrintTo(const CasoUso& c, std::ostream* os) { *os << c.nome; }

// Derives from CliRomaneio for the prepared data, which the refusals with code 1 need in order to
// fail for the company or the target and not for an empty database.
class UsoRomaneio : public CliRomaneio, public ::testing::WithParamInterface<CasoUso> {};

TEST_P(UsoRomaneio, RecusasECodigos) {
    const CasoUso& c = GetParam();
    const SaidaCli s = RodaCli(c.args);
    EXPECT_EQ(s.codigo, c.codigo) << s.err;
    EXPECT_NE(s.err.find(c.erro), std::string::npos) << s.err;
    // A script that captures the output must get nothing from a refused command.
    EXPECT_TRUE(s.out.empty()) << s.out;
}

// The cases with code 2 give no company and are still refused for the wrong argument. Return 8 and
// manifest 35 belong together, yet naming both is refused. The target that is an existing folder
// is reported, not replaced.
INSTANTIATE_TEST_SUITE_P(
    Casos, UsoRomaneio,
    ::testing::Values(
        CasoUso{"sem_retorno_nem_romaneio", {"romaneio"}, 2, "romaneio precisa de --retorno N ou de --romaneio M"},
        CasoUso{"os_dois", {"romaneio", "--retorno", "8", "--romaneio", "35"}, 2, "um dos dois"},
        CasoUso{"pdf_de_um_retorno", {"romaneio", "--retorno", "8", "--pdf", "x.pdf"}, 2, "--pdf é de um romaneio"},
        CasoUso{"duas_saidas", {"romaneio", "--romaneio", "35", "--pdf", "a", "--kml", "b"}, 2, "escolha uma saída só"},
        CasoUso{"numero_invalido", {"romaneio", "--romaneio", "x"}, 2, "--romaneio precisa de um número positivo"},
        CasoUso{"de_outra_empresa", {"--empresa", "2", "romaneio", "--romaneio", "35"}, 1,
                "OPERAÇÃO NÃO PERMITIDA! O romaneio 35 não existe na empresa 2. Por favor verifique."},
        CasoUso{"alvo_que_e_pasta", {"--empresa", "3", "romaneio", "--romaneio", "35", "--geojson", "/tmp"}, 1,
                "/tmp já existe e não é um arquivo comum"},
        CasoUso{"historico_sem_pedido", {"historico"}, 2, "historico precisa de --pedido N"},
        CasoUso{"historico_de_outra_empresa", {"--empresa", "5", "historico", "--pedido", "30017"}, 1,
                "O pedido 30017 não existe na empresa 5"}),
    [](const auto& info) { return std::string(info.param.nome); });

// Commits its import, so orders 30001 to 30005 stay routed for the rest of the run.
TEST_F(CliRomaneio, ImportacaoAvisaORomaneioAcimaDaCapacidade) {
    const SaidaCli s = RodaCli({"--empresa", "3", "importar-retorno", "--arquivo",
                                std::string(ZEPRA_PASTA_DEMO) + "/retornos/retorno_pathfind_capacidade.txt"});
    ASSERT_EQ(s.codigo, 0) << s.err;
    // The return's number is assigned during the import, so it is read from the first words of the
    // output and used for the query below.
    const auto m = QRegularExpression(QStringLiteral("^retorno (\\d+) importado")).match(QString::fromStdString(s.out));
    ASSERT_TRUE(m.hasMatch()) << s.out;
    // 30001 to 30004 on the 450 kg van: 606,15 kg gross; GHI2J34 carries 30005 far below
    EXPECT_EQ(QString::fromStdString(s.err).count(QStringLiteral("Aviso: ")), 1) << s.err;
    // 606,15 / 450 = 134,7 %. The text starts at the plate because the new manifest's number isn't
    // known beforehand.
    EXPECT_NE(s.err.find("(CPS3A21): 134,7 % da capacidade (606,15 kg de 450,00 kg), acima da capacidade."),
              std::string::npos)
        << s.err;
    const SaidaCli r = RodaCli({"--empresa", "3", "romaneio", "--retorno", m.captured(1).toStdString(), "--json"});
    ASSERT_EQ(r.codigo, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    // Must be fatal: reading past the end of a const JSON array is undefined.
    ASSERT_EQ(j["romaneios"].size(), 2u);
    EXPECT_EQ(j["romaneios"][0]["nivel"], "acima_da_capacidade");
    EXPECT_EQ(j["romaneios"][1]["nivel"], "normal");
}

// Uses 30006 and 30007, which the capacity import above doesn't touch, so the two tests don't
// disturb each other.
TEST_F(CliRomaneio, HistoricoDeUmPedidoImportadoDesfeitoEImportadoDeNovo) {
    // a Pathfind return of two routes for 30006 and 30007 (pending orders of company 3)
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("RETORNO_HISTORICO.txt"));
    // A route's line in fixed columns: plate in 8 to 15, "01" in 25 and 26, then two right-aligned
    // numbers ending at columns 83 and 90. The padding adapts to the plate, so ABC1D23 with 7
    // characters and BRA-2E19 with 8 leave the later columns in place.
    const auto cabecalho = [](const char* placa) {
        return QStringLiteral("HEADER ") + QString::fromLatin1(placa).leftJustified(8) + QString(9, u' ') +
               QStringLiteral("01") + QString(49, u' ') + QStringLiteral("12.50").rightJustified(8) +
               QStringLiteral("0.00").rightJustified(7) + QStringLiteral("\r\n");
    };
    // An order's line, also in fixed columns: plate in 8 to 15 as in the header, client
    // right-aligned up to column 34, order up to column 58, then the coordinates from columns 62
    // and 73.
    const auto linha = [](const char* placa, int cliente, int pedido) {
        return QString(7, u' ') + QString::fromLatin1(placa).leftJustified(8) + QStringLiteral(" 001") +
               QString::number(cliente).rightJustified(15) + QString(9, u' ') + QString::number(pedido).rightJustified(15) +
               QString(3, u' ') + QStringLiteral("-22.9000  ") + u' ' + QStringLiteral("-47.0600  ") + QStringLiteral("\r\n");
    };
    // Replaces the file under the same name. Latin-1 gives one byte per character, which keeps the
    // columns, and the file is closed on return, before the command reads it. The ASSERT leaves
    // only this lambda, not the test.
    const auto grava = [&](const QString& texto) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toLatin1());
    };
    // Returns the new return's number, or an empty text if the import failed. It can't use ASSERT
    // because it returns a value, so the callers check for the empty text.
    const auto importa = [&] {
        const SaidaCli s = RodaCli({"--empresa", "3", "importar-retorno", "--arquivo", arquivo.toStdString()});
        EXPECT_EQ(s.codigo, 0) << s.err << s.out;
        return QRegularExpression(QStringLiteral("^retorno (\\d+) importado")).match(QString::fromStdString(s.out)).captured(1);
    };
    grava(cabecalho("ABC1D23") + linha("ABC1D23", 1005, 30006) + cabecalho("BRA-2E19") + linha("BRA-2E19", 1015, 30007));
    // stamps are whole seconds: each step in a second of its own keeps the timeline in order
    const auto pausa = [] { QThread::msleep(1100); };
    const QString primeiro = importa();
    ASSERT_FALSE(primeiro.isEmpty());
    pausa();
    // Undoing makes the same two orders available for the second import.
    const SaidaCli desfaz = RodaCli({"--empresa", "3", "--sim", "desfazer-retorno", "--retorno", primeiro.toStdString()});
    ASSERT_EQ(desfaz.codigo, 0) << desfaz.err;
    pausa();
    // the second time the planner swapped the vehicles
    grava(cabecalho("BRA-2E19") + linha("BRA-2E19", 1005, 30006) + cabecalho("ABC1D23") + linha("ABC1D23", 1015, 30007));
    const QString segundo = importa();
    ASSERT_FALSE(segundo.isEmpty());

    const SaidaCli h = RodaCli({"--empresa", "3", "historico", "--pedido", "30006"});
    ASSERT_EQ(h.codigo, 0) << h.err;
    // Takes the stage names from the printed timeline. mid(1) drops the header, lines starting
    // with a blank continue the event above, and the first 21 characters of an event are cut off.
    // The name then ends at the first double blank, so "Situação atual" with its single blank
    // stays whole.
    QStringList etapas;
    for (const QString& l : QString::fromStdString(h.out).split(u'\n', Qt::SkipEmptyParts).mid(1))
        if (!l.startsWith(u' ')) etapas << l.mid(21).section(QStringLiteral("  "), 0, 0).trimmed();
    // Undoing adds an event and removes none: the first routing stays in the timeline beside the
    // second.
    EXPECT_EQ(etapas, (QStringList{QStringLiteral("Emissão"), QStringLiteral("Roteirização"), QStringLiteral("Desfeito"),
                                   QStringLiteral("Roteirização"), QStringLiteral("Situação atual")}))
        << h.out;
    EXPECT_NE(h.out.find("Roteirizado pelo retorno " + primeiro.toStdString() +
                         " (RETORNO_HISTORICO.txt): romaneio"),
              std::string::npos)
        << h.out;
    // Order 30006 is on ABC1D23 in the first file and on BRA-2E19 in the second, so finding both
    // plates shows that each routing keeps its own details and the second doesn't overwrite the
    // first.
    EXPECT_NE(h.out.find("placa ABC1D23, ordem de carregamento 1."), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("Retorno " + primeiro.toStdString() + " desfeito por "), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("Roteirizado pelo retorno " + segundo.toStdString()), std::string::npos) << h.out;
    EXPECT_NE(h.out.find("placa BRA-2E19, ordem de carregamento 1."), std::string::npos) << h.out;

    const SaidaCli j = RodaCli({"--empresa", "3", "historico", "--pedido", "30006", "--json"});
    ASSERT_EQ(j.codigo, 0) << j.err;
    // The same five events as in the printed timeline.
    EXPECT_EQ(nlohmann::json::parse(j.out)["eventos"].size(), 5u);
}

} // namespace
