// The returns page: the list, the undo of a route, the stored file and the details window.
#include "fixture_roteirizacao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cctype>
#include <string>

using namespace zepra;
using routing::PaginaPedidos;
using routing::TF_IntegracaoPedidosRoteirizacao;
using routing::TF_RoteirizadosDetalhes;

namespace {

// Return 1 made manifests 501 (orders 1001, 1002, vehicle 10) and 502 (order 1003, no vehicle);
// its order 1005 is on no manifest any more; manifest 503 holds no order of it.
constexpr char kRetornos[] = R"SQL(
INSERT INTO zepra_fro.modelo VALUES (1, 'Atego 2426');
INSERT INTO zepra_fro.proprietario (codigo_proprietario, descricao) VALUES (1, 'Frota Própria');
INSERT INTO zepra_fro.equipamento (codigo_equipamento, numero_placa, uf_placa, codigo_modelo,
    codigo_proprietario) VALUES (10, 'ABC1D23', 'SP', 1, 1);
INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa,
    data_importacao, nome_arquivo, situacao, arquivo, inconsistencias) VALUES
  (1, 1, '2024-03-01 00:00:00', 'C:\Pathfind\retorno_01.txt', 'F', convert_to(E'linha 1\r\n', 'UTF8'), NULL),
  (2, 1, '2024-03-31 23:59:59', 'retorno_02.txt', 'P', NULL, 'Pedido 9 não encontrado'),
  (3, 1, '2024-04-01 00:00:00', 'fora.txt', 'F', NULL, NULL),
  (4, 1, '2024-02-29 23:59:59', 'antes.txt', 'F', NULL, NULL),
  (5, 2, '2024-03-20 10:00:00', 'outra.txt', 'F', NULL, NULL);
INSERT INTO zepra_ven.romaneio (sequencial_romaneio, codigo_empresa, data_saida, hora_saida,
    codigo_veiculo, id_retorno_roteirizador, id_integracao_ravex) VALUES
  (501, 1, '2024-03-21 00:00:00', '07:30', 10, 1, 'RVX-501'),
  (502, 1, '2024-03-22 00:00:00', '08:00', 0, 1, NULL),
  (503, 1, '2024-03-22 00:00:00', '09:00', 10, NULL, NULL);
UPDATE zepra_ven.pedido SET sequencial_romaneio = 501, ordem_carregamento = 2, valor = 150.75,
                            id_integracao_ravex = 'RVX-P1001'
 WHERE sequencial_pedido = 1001;
UPDATE zepra_ven.pedido SET sequencial_romaneio = 501, ordem_carregamento = 1, valor = 80
 WHERE sequencial_pedido = 1002;
UPDATE zepra_ven.pedido SET sequencial_romaneio = 502, ordem_carregamento = 1 WHERE sequencial_pedido = 1003;
UPDATE zepra_ven.pedido SET sequencial_romaneio = 503 WHERE sequencial_pedido = 2003;
INSERT INTO zepra_ven.retorno_roteirizador_pedido (id_retorno_roteirizador, codigo_empresa, placa,
    ordem_carregamento, sequencial_pedido) VALUES
  (1, 1, 'ABC1D23', 2, 1001), (1, 1, 'ABC1D23', 1, 1002), (1, 1, NULL, 1, 1003), (1, 1, NULL, 1, 1005);
)SQL";

// Fixture for the returns page. It lays the rows of kRetornos over the base data and leaves
// opening the window to each test, so a test can still change rows, such as marking manifest 501
// as dispatched, before the list is read.
class Retornos : public test::RoteirizacaoTest {
protected:
    void SetUp() override {
        RoteirizacaoTest::SetUp();
        // This must run after the base set-up. The script updates orders 1001, 1002, 1003 and
        // 2003, which it does not insert itself, and an UPDATE that matches no row raises no
        // error.
        conn.executeScript(kRetornos);
    }

    // Opens the window under the given layout and searches the returns page, so the caller gets a
    // window with qryRetorno already filled. The caller owns the window. Later changes to the rows
    // show only after another search or an action that reloads the list.
    std::unique_ptr<TF_IntegracaoPedidosRoteirizacao> janelaComRetornos(int layout = 3) {
        conn.execute("UPDATE zepra_ven.parametros SET layout_exportacao_dados = :l WHERE codigo_empresa = 1",
                     {{"l", layout}});
        auto j = abreJanela();
        // The chosen page decides what the search loads, so it has to be set before
        // B_LocalizarClick.
        j->estado.pgPedidos = PaginaPedidos::Roteirizados;
        // An ASSERT cannot be used here, because it returns without a value and this method
        // returns the window.
        EXPECT_TRUE(j->B_LocalizarClick());
        return j;
    }

    // Collects the return numbers in dataset order, so a comparison with a list checks the order
    // of the rows as well as their presence.
    static std::vector<int> ids(const db::Dataset& d) {
        std::vector<int> out;
        for (size_t r = 0; r < d.rowCount(); ++r) out.push_back(d.value(r, "ID_RETORNO_ROTEIRIZADOR").toInt());
        return out;
    }

    int contar(const std::string& sql) { return conn.queryValue(sql).toInt(); }
};

} // namespace

// The rows sit on the edges of March 2024. Return 4 ends one second before it and return 3 starts
// one second after it, while return 2 falls in its last second and must be found. Return 5 lies
// inside the month but belongs to company 2.
TEST_F(Retornos, ListaDoPeriodoPorDiaDeImportacao) {
    auto j = janelaComRetornos();
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{1, 2}));
    EXPECT_EQ(j->qryRetorno.value(0, "SITUACAODESC").toString(), "Finalizado");
    EXPECT_EQ(j->qryRetorno.value(1, "SITUACAODESC").toString(), "Pendente");
    // The stored bytes must come through unchanged, including the CR LF at the end, because this
    // field is what gets written to disk later.
    EXPECT_EQ(j->qryRetorno.value(0, "ARQUIVO").toByteArray(), QByteArray("linha 1\r\n"));
    // Return 1 was imported at exactly midnight, so its cell shows the date alone. The next row,
    // at 23:59:59, keeps its time.
    EXPECT_EQ(j->cxGridRotaDBTableView1.displayText(0, "DATA_IMPORTACAO"), "01/03/2024");
    EXPECT_EQ(j->cxGridRotaDBTableView1.displayText(1, "DATA_IMPORTACAO"), "31/03/2024 23:59:59");
    std::vector<QString> visiveis;
    for (const auto* c : j->cxGridRotaDBTableView1.definition().visibleColumns()) visiveis.push_back(c->caption);
    EXPECT_EQ(visiveis, (std::vector<QString>{QStringLiteral("Código"), QStringLiteral("Data Importação"), QStringLiteral("Inconsistências")}));
}

// The window opens with its first row current, so return 1 is undone without being selected. The
// click asks, runs the undo, reloads the list and derives its message from the result.
TEST_F(Retornos, DesfazRotaRemovida) {
    auto j = janelaComRetornos();
    ui.confirmAnswers = {true};
    j->btnExcluirRotaClick();
    EXPECT_EQ(ui.questions, std::vector<QString>{"Deseja desfazer a rota importada pelo sistema?"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Processo desfazer rota concluído."));
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{2}));
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (501, 502)"), 0);
    // Deleting the manifests is not enough: their three orders must also lose the manifest number,
    // or they would point at a manifest that no longer exists.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_pedido IN (1001, 1002, 1003) "
                     "AND sequencial_romaneio IS NOT NULL"), 0);
}

TEST_F(Retornos, DesfazRotaRecusadaPeloServidor) {
    // One dispatched manifest is enough to refuse the undo of the whole return, although 502 was
    // not dispatched.
    conn.execute("UPDATE zepra_ven.romaneio SET expedido = 1 WHERE sequencial_romaneio = 501");
    auto j = janelaComRetornos();
    ui.confirmAnswers = {true};
    j->btnExcluirRotaClick();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências."));
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{1, 2}));
    // field() reads the current row, so this also checks that return 1 is current again after the
    // reload.
    EXPECT_EQ(j->qryRetorno.field("ID_RETORNO_ROTEIRIZADOR").toInt(), 1);
    EXPECT_TRUE(j->qryRetorno.field("INCONSISTENCIAS").toString().contains("Romaneio 501 já foi expedido."));
    // Orders 1001 and 1002 are still on manifest 501, so the refusal left the orders in place.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_romaneio = 501"), 2);
}

TEST_F(Retornos, ErroDoServidorNoDesfazerEhEngolido) {
    // a failure inside the server routine: the user only hears the outcome read from the list
    conn.executeScript(R"SQL(
      CREATE FUNCTION pg_temp.falha() RETURNS trigger LANGUAGE plpgsql
        AS $$ BEGIN RAISE EXCEPTION 'disco cheio'; END $$;
      CREATE TRIGGER falha BEFORE DELETE ON zepra_ven.romaneio
        FOR EACH ROW EXECUTE FUNCTION pg_temp.falha();
    )SQL");
    auto j = janelaComRetornos();
    ui.confirmAnswers = {true};
    j->btnExcluirRotaClick();
    // There is exactly one message and it is the general refusal, so the text raised by the
    // trigger reaches no dialog. The count that follows expects 3: orders 1001 and 1002 on
    // manifest 501 and order 1003 on 502.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências."));
    // nothing of the undo stayed, and the caller's transaction goes on
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.pedido WHERE sequencial_romaneio IN (501, 502)"), 3);
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{1, 2}));
}

// Under layout 4 two messages come in a row: first the Ravex one, then the general refusal, since
// the return is still in the list afterwards.
TEST_F(Retornos, DesfazerNoRavexNaoEhPermitido) {
    auto j = janelaComRetornos(4);
    ui.confirmAnswers = {true};
    j->btnExcluirRotaClick();
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.messages[0].text, QStringLiteral("Processo desfazer rota Ravex não permitido."));
    EXPECT_EQ(ui.messages[1].text,
              QStringLiteral("A rota não pode ser desfeita, verifique o motivo no campo inconsistências."));
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{1, 2}));
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.romaneio WHERE sequencial_romaneio IN (501, 502)"), 2);
    // The one row with text is return 2, which the script inserted with a reason. Return 1
    // therefore gets no reason written, although the second message points to that column.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.retorno_roteirizador WHERE inconsistencias IS NOT NULL"), 1);
}

TEST_F(Retornos, DesfazerSemConfirmacaoOuSemLinhas) {
    auto j = janelaComRetornos();
    ui.confirmAnswers = {false};
    j->btnExcluirRotaClick();
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_TRUE(ui.messages.empty());
    // Manifests 501, 502 and 503 are all still there after the answer No.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.romaneio"), 3);

    // a period without returns: nothing asked, nothing said
    j->estado.edtDataInicial = j->estado.edtDataFinal = QDate(2020, 1, 1);
    ASSERT_TRUE(j->B_LocalizarClick());
    ASSERT_EQ(j->qryRetorno.rowCount(), 0u);
    // The question of the first half is still recorded, so it is cleared before checking that the
    // empty list asks nothing.
    ui.questions.clear();
    j->btnExcluirRotaClick();
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Retornos, DesfazORetornoFocado) {
    auto j = janelaComRetornos();
    j->qryRetorno.setCurrentRow(1);  // return 2 made no manifest: the server just removes it
    ui.confirmAnswers = {true};
    j->btnExcluirRotaClick();
    EXPECT_EQ(ui.messages.back().text, QStringLiteral("Processo desfazer rota concluído."));
    EXPECT_EQ(ids(j->qryRetorno), (std::vector<int>{1}));
    // Undoing return 2 must leave the manifests of return 1 alone, so the count stays at 3.
    EXPECT_EQ(contar("SELECT count(*) FROM zepra_ven.romaneio"), 3);
}

// ---- the stored return file ---------------------------------------------------------------------

struct CasoArquivo {
    const char* nomeArquivo;  ///< NOME_ARQUIVO stored with the return
    const char* gravado;      ///< file expected inside the temporary folder; "" = refused
};

// Adds a file name and its expected result to the fixture, so each case starts from the same rows.
class ArquivoRetorno : public Retornos, public ::testing::WithParamInterface<CasoArquivo> {};

// The temporary folder is placed two levels down, at tmp/sub, so that a name with ".." would land
// in tmp or in the base folder. Both are listed at the end and must hold nothing new.
TEST_P(ArquivoRetorno, GravaSoNaPastaTemporaria) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QDir(base.path()).mkpath("tmp/sub"));
    // The name has to be changed before the window opens, because the click uses the row that the
    // search has loaded.
    conn.execute("UPDATE zepra_ven.retorno_roteirizador SET nome_arquivo = :n WHERE id_retorno_roteirizador = 1",
                 {{"n", QString::fromUtf8(GetParam().nomeArquivo)}});
    auto j = janelaComRetornos();
    j->PastaTemporaria = base.filePath("tmp/sub");
    std::vector<QString> abertos;
    j->ganchos.AbreArquivo = [&](const QString& c) { abertos.push_back(c); };

    const QString caminho = j->btnVisualizarArqClick();
    const QString esperado = QString::fromUtf8(GetParam().gravado);
    // A refused name gives an empty path, one warning and no file, and the hook that opens files
    // is not called.
    if (esperado.isEmpty()) {
        EXPECT_TRUE(caminho.isEmpty());
        EXPECT_TRUE(abertos.empty());
        EXPECT_EQ(ui.messagesOf(MessageKind::Warning),
                  std::vector<QString>{TF_IntegracaoPedidosRoteirizacao::MsgNomeArquivoInvalido});
        EXPECT_TRUE(QDir(base.filePath("tmp/sub")).isEmpty());
    } else {
        EXPECT_EQ(caminho, base.filePath("tmp/sub/" + esperado));
        EXPECT_EQ(abertos, std::vector<QString>{caminho});
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("linha 1\r\n"));
        // The folder must hold this one file and nothing else, so no working copy may stay behind.
        EXPECT_EQ(QDir(base.filePath("tmp/sub")).entryList(QDir::Files), QStringList{esperado});
    }
    // nothing above the temporary folder
    EXPECT_EQ(QDir(base.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"tmp"});
    EXPECT_EQ(QDir(base.filePath("tmp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"sub"});
}

// What follows the last slash or backslash is kept: "..\..\Windows\win.ini" becomes "win.ini". The
// name is refused when that rest is empty, "." or "..", as with "pasta/" and "sub/..".
INSTANTIATE_TEST_SUITE_P(
    Nomes, ArquivoRetorno,
    ::testing::Values(CasoArquivo{"C:\\Pathfind\\retorno_01.txt", "retorno_01.txt"},
                      CasoArquivo{"retorno final.txt", "retorno final.txt"},
                      CasoArquivo{"../../etc/x", "x"},
                      CasoArquivo{"../x", "x"},
                      CasoArquivo{"/etc/passwd", "passwd"},
                      CasoArquivo{"..\\..\\Windows\\win.ini", "win.ini"},
                      CasoArquivo{"sub/..", ""},
                      CasoArquivo{"..", ""},
                      CasoArquivo{".", ""},
                      CasoArquivo{"", ""},
                      CasoArquivo{"pasta/", ""}),
    [](const auto& info) {
                             // the case's own text, made a test name
                             std::string n = "c" + std::to_string(info.index) + "_";
                             // Test names may hold only letters, digits and underscores. The index
                             // keeps them distinct: "../x" is case 3 and becomes "c3____x". The
                             // cast is needed because isalnum is undefined for negative char
                             // values.
                             for (const char ch : std::string(info.param.nomeArquivo))
                                 n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return n;
                         });

// Row 1 is return 2, whose ARQUIVO is null. Unlike a refused name, this ends quietly with an empty
// path and no warning.
TEST_F(Retornos, ArquivoNuloNaoFazNada) {
    auto j = janelaComRetornos();
    j->qryRetorno.setCurrentRow(1);
    bool aberto = false;
    j->ganchos.AbreArquivo = [&](const QString&) { aberto = true; };
    EXPECT_TRUE(j->btnVisualizarArqClick().isEmpty());
    EXPECT_FALSE(aberto);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Retornos, LinkPlantadoNaoDesviaAGravacao) {
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QDir(base.path()).mkdir("tmp"));
    const QString alvo = base.filePath("alvo.txt");
    // The link has the name the file would get, and its target does not exist. Writing through it
    // would create alvo.txt outside the temporary folder, which is what the check after the throw
    // looks for.
    ASSERT_TRUE(QFile::link(alvo, base.filePath("tmp/retorno_01.txt")));
    auto j = janelaComRetornos();
    j->PastaTemporaria = base.filePath("tmp");
    bool aberto = false;
    j->ganchos.AbreArquivo = [&](const QString&) { aberto = true; };
    EXPECT_THROW(j->btnVisualizarArqClick(), std::runtime_error);
    EXPECT_FALSE(QFile::exists(alvo));
    EXPECT_FALSE(aberto);
}

TEST_F(Retornos, BotaoDoArquivoSegueALinhaDesenhada) {
    // This file is empty but not null, which separates a test for null from a test for content.
    // Its date, 5 March, puts it in the searched period.
    conn.execute("INSERT INTO zepra_ven.retorno_roteirizador (id_retorno_roteirizador, codigo_empresa, "
                 "data_importacao, arquivo) VALUES (6, 1, '2024-03-05 12:00:00', ''::bytea)");
    auto j = janelaComRetornos();
    ASSERT_EQ(ids(j->qryRetorno), (std::vector<int>{1, 2, 6}));
    // Row 0 comes up twice so that the button is seen to be enabled again after a row without a
    // file. Row 1 has a null file and row 2 an empty one; both disable it.
    const std::vector<std::pair<size_t, bool>> passos = {{0, true}, {1, false}, {0, true}, {2, false}};
    for (const auto& [linha, habilitado] : passos) {
        j->cxGridRotaDBTableView1CustomDrawCell(linha);
        EXPECT_EQ(j->estado.btnVisualizarArqEnabled, habilitado) << linha;
    }
}

// ---- details window ------------------------------------------------------------------------------------

TEST_F(Retornos, DetalhesMestreEDetalhe) {
    auto j = janelaComRetornos();
    TF_RoteirizadosDetalhes* mostrado = nullptr;
    // The hook stands in for showing the window and keeps its address, so the test can read its
    // datasets afterwards.
    j->ganchos.MostraDetalhes = [&](TF_RoteirizadosDetalhes& d) { mostrado = &d; };
    j->btnDetalhesRotaClick();
    ASSERT_NE(mostrado, nullptr);
    EXPECT_EQ(mostrado, j->F_RoteirizadosDetalhes());
    EXPECT_EQ(mostrado->RetornoAtual().toInt(), 1);
    EXPECT_EQ(mostrado->Caption, "Pedidos Detalhes");

    const db::Dataset& m = mostrado->qryRomaneios;
    ASSERT_EQ(m.rowCount(), 2u);  // 503 holds no order of the return
    EXPECT_EQ(m.value(0, "SEQUENCIAL_ROMANEIO").toInt(), 501);
    EXPECT_EQ(m.value(0, "NUMERO_PLACA").toString(), "ABC1D23");
    EXPECT_EQ(m.value(0, "MODELO").toString(), "Atego 2426");
    EXPECT_EQ(m.value(0, "PROPRIETARIO").toString(), QStringLiteral("Frota Própria"));
    EXPECT_EQ(m.value(0, "HORA_SAIDA").toString(), "07:30");
    EXPECT_EQ(m.value(0, "ID_INTEGRACAO_RAVEX").toString(), "RVX-501");
    EXPECT_EQ(m.value(1, "SEQUENCIAL_ROMANEIO").toInt(), 502);
    EXPECT_TRUE(m.value(1, "NUMERO_PLACA").isNull());  // no vehicle
    EXPECT_TRUE(m.value(1, "MODELO").isNull());
    EXPECT_TRUE(m.value(1, "PROPRIETARIO").isNull());

    const db::Dataset& p = mostrado->qryPedidos;
    // PedidosDoRomaneio gives row positions in qryPedidos, not order numbers, so they are
    // translated here before comparing.
    auto pedidosDe = [&](size_t linhaRomaneio) {
        std::vector<long long> out;
        for (size_t r : mostrado->PedidosDoRomaneio(linhaRomaneio))
            out.push_back(p.value(r, "SEQUENCIAL_PEDIDO").toLongLong());
        return out;
    };
    // Orders come by number, not by loading order: 1002 loads first and 1001 second, yet 1001 is
    // listed first.
    EXPECT_EQ(pedidosDe(0), (std::vector<long long>{1001, 1002}));
    EXPECT_EQ(pedidosDe(1), (std::vector<long long>{1003}));
    // 1005 is on no manifest: in the detail list, under no manifest
    EXPECT_EQ(pedidos(p), (std::vector<long long>{1001, 1002, 1003, 1005}));
    const size_t r1001 = linhaDe(p, 1001);
    EXPECT_EQ(p.value(r1001, "RAZAO_SOCIAL").toString(), QStringLiteral("MERCADO BOM PREÇO LTDA"));
    EXPECT_DOUBLE_EQ(p.value(r1001, "VALOR").toDouble(), 150.75);
    EXPECT_EQ(p.value(r1001, "ORDEM_CARREGAMENTO").toInt(), 2);
    EXPECT_EQ(p.value(r1001, "DATA_EMISSAO").toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(p.value(r1001, "ID_INTEGRACAO_RAVEX").toString(), "RVX-P1001");
    // the detail grid shows the orders of the current manifest
    mostrado->SelecionaRomaneio(1);
    // view() holds the dataset rows left by the filter, so its entry must be used as a row of p,
    // not as a position on screen.
    ASSERT_EQ(mostrado->cxGridPedidosDBTV.view().size(), 1u);
    EXPECT_EQ(p.value(mostrado->cxGridPedidosDBTV.view().at(0), "SEQUENCIAL_PEDIDO").toLongLong(), 1003);
    // "ID Ravex" only under layout 4
    EXPECT_FALSE(mostrado->cxGridRomaneiosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);
    EXPECT_FALSE(mostrado->cxGridPedidosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);
    EXPECT_FALSE(mostrado->cxGridPedidosDBTV.definition().column("SEQUENCIAL_ROMANEIO")->visible);
}

TEST_F(Retornos, DetalhesMostramIdRavexNoLayout4) {
    auto j = janelaComRetornos(4);
    j->btnDetalhesRotaClick();
    // The same pointer is used after the second click, so the details window is expected to be
    // kept and reloaded, not created again.
    auto* d = j->F_RoteirizadosDetalhes();
    EXPECT_TRUE(d->cxGridRomaneiosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);
    EXPECT_TRUE(d->cxGridPedidosDBTV.definition().column("ID_INTEGRACAO_RAVEX")->visible);
    // the focused return of the list decides: return 2 has no orders
    j->qryRetorno.setCurrentRow(1);
    j->btnDetalhesRotaClick();
    EXPECT_EQ(d->RetornoAtual().toInt(), 2);
    // The rows of return 1 must be gone, not left from the first click.
    EXPECT_EQ(d->qryRomaneios.rowCount(), 0u);
    EXPECT_EQ(d->qryPedidos.rowCount(), 0u);
}
