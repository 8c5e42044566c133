// The Qt user-interaction channel: what each call puts on screen (through the recording modal
// runner), the filters in Qt's form, and the progress panel and log of a window.
#include "common/forms/aplicacao_teste.h"
#include "common/forms/executor_gravador.h"
#include "common/qtui/qt_interaction.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWidget>

using namespace zepra;
using qtui::FiltroQt;
using qtui::QtInteraction;

namespace {

// What the user does in a file dialog: types the name into its name box and confirms.
void escolhe(QFileDialog& dialogo, const QString& arquivo) {
    // On a visible dialog, selectFile leaves the name box untouched while that box has the
    // keyboard focus, so the focus is taken away first.
    if (QWidget* foco = dialogo.focusWidget()) foco->clearFocus();
    dialogo.selectFile(arquivo);
}

// One row of the conversion table. The strings are UTF-8 and are decoded with fromUtf8 in the
// test.
struct CasoFiltro {
    // Becomes the suffix of the generated test name, so it must be unique and hold just ASCII
    // letters, digits and underscores.
    const char* nome;
    const char* entrada;
    const char* esperado;
};

class FiltroQtTeste : public ::testing::TestWithParam<CasoFiltro> {};

// The input alternates caption and patterns, separated by "|", with ";" between patterns. Each
// pattern is followed by its other case, because matching can be case-sensitive: "*.txt;*.csv"
// gives "*.txt *.TXT *.csv *.CSV". "*.*" has no other case and appears once, a caption without a
// pattern gets "*", and empty input stays empty.
TEST_P(FiltroQtTeste, Converte) {
    EXPECT_EQ(FiltroQt(QString::fromUtf8(GetParam().entrada)), QString::fromUtf8(GetParam().esperado));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, FiltroQtTeste,
    ::testing::Values(
        // the grid export's own filter: the caption's bracketed patterns are not repeated
        CasoFiltro{"exportacao_grid", "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS",
                   "Excel XLSX (*.XLSX *.xlsx);;Excel XLS (*.XLS *.xls)"},
        CasoFiltro{"varios_padroes", "Arquivos texto|*.txt;*.csv",
                   "Arquivos texto (*.txt *.TXT *.csv *.CSV)"},
        CasoFiltro{"todos", "Todos os arquivos|*.*", "Todos os arquivos (*.*)"},
        CasoFiltro{"legenda_sem_padrao", "Retorno", "Retorno (*)"},
        CasoFiltro{"vazio", "", ""},
        CasoFiltro{"acentos", "Planilha Visilog (*.xls)|*.xls", "Planilha Visilog (*.xls *.XLS)"}),
    [](const auto& info) { return std::string(info.param.nome); });

class InteracaoQt : public ::testing::Test {
protected:
    void SetUp() override { test::garanteAplicacao(); }
    test::ExecutorGravador executor;
    QWidget janela;
    // Declared after janela because it is built with its address; members are destroyed in
    // reverse, so the window outlives it.
    QtInteraction ui{&janela};
};

TEST_F(InteracaoQt, ConfirmacaoSimENao) {
    // Starts at a value the box must not have, so the check fails if the handler never runs.
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
    for (const bool resposta : {true, false}) {
        executor.acao = [&](QDialog& d) {
            // The reference form of dynamic_cast throws when another kind of dialog appears, so a
            // wrong window cannot go unnoticed.
            auto& caixa = dynamic_cast<QMessageBox&>(d);
            icone = caixa.icon();
            botoes = caixa.standardButtons();
            return resposta ? QMessageBox::Yes : QMessageBox::No;
        };
        EXPECT_EQ(ui.confirm(QStringLiteral("Deseja desfazer a rota importada pelo sistema?")), resposta);
        EXPECT_EQ(icone, QMessageBox::Question);
        EXPECT_EQ(botoes, QMessageBox::Yes | QMessageBox::No);
    }
    // One record for each pass of the loop; the first is examined for its title and text.
    ASSERT_EQ(executor.exibidas.size(), 2u);
    EXPECT_EQ(executor.exibidas[0].objeto, qtui::kNomeCaixaMensagem);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Confirmação"));
    EXPECT_EQ(executor.exibidas[0].texto, QStringLiteral("Deseja desfazer a rota importada pelo sistema?"));

    // closing the box (no button) is No
    executor.acao = [](QDialog&) { return QDialog::Rejected; };
    // Rejected is 0 and matches neither button, while No is itself non-zero. confirm() therefore
    // has to test for Yes and cannot treat a non-zero result as agreement.
    EXPECT_FALSE(ui.confirm(QStringLiteral("?")));
}

TEST_F(InteracaoQt, MensagemComIconeETituloDoTipo) {
    struct Caso {
        MessageKind tipo;
        QMessageBox::Icon icone;
        QString titulo;
    };
    // MessageKind::Error corresponds to Qt's Critical icon; the other two kinds share their names
    // with Qt's.
    const std::vector<Caso> casos{
        {MessageKind::Information, QMessageBox::Information, QStringLiteral("Informação")},
        {MessageKind::Warning, QMessageBox::Warning, QStringLiteral("Aviso")},
        {MessageKind::Error, QMessageBox::Critical, QStringLiteral("Erro")},
    };
    for (const auto& c : casos) {
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QMessageBox::StandardButtons botoes;
        executor.acao = [&](QDialog& d) {
            auto& caixa = dynamic_cast<QMessageBox&>(d);
            icone = caixa.icon();
            botoes = caixa.standardButtons();
            return QMessageBox::Ok;
        };
        // The title is made part of the text, for example "texto Aviso", so a record left from an
        // earlier pass cannot satisfy the checks.
        ui.message(c.tipo, QStringLiteral("texto ") + c.titulo);
        EXPECT_EQ(icone, c.icone) << c.titulo.toStdString();
        EXPECT_EQ(botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The recorder accumulates over the loop, so the latest record is the one to read.
        EXPECT_EQ(executor.exibidas.back().titulo, c.titulo);
        EXPECT_EQ(executor.exibidas.back().texto, QStringLiteral("texto ") + c.titulo);
    }
}

TEST_F(InteracaoQt, TituloDaJanelaEnquantoOGuardaVive) {
    {
        // The guard must be a named variable: a temporary would end with its own statement and the
        // title would be lost before the next call. The inner braces end its life before the third
        // message, which falls back to the title of its kind.
        qtui::TituloMensagens titulo(ui, QStringLiteral("Integração Pedidos Pathfind"));
        // No acao is set and the answer is ignored; the recorded titles are what count.
        ui.confirm(QStringLiteral("pergunta"));
        ui.message(MessageKind::Information, QStringLiteral("aviso"));
    }
    ui.message(MessageKind::Information, QStringLiteral("depois"));
    ASSERT_EQ(executor.exibidas.size(), 3u);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Integração Pedidos Pathfind"));
    EXPECT_EQ(executor.exibidas[1].titulo, QStringLiteral("Integração Pedidos Pathfind"));
    EXPECT_EQ(executor.exibidas[2].titulo, QStringLiteral("Informação"));
}

TEST_F(InteracaoQt, SalvarNaoPerguntaSobreArquivoExistente) {
    QTemporaryDir pasta;
    const QString alvo = pasta.filePath(QStringLiteral("conferencia.xlsx"));
    QFileDialog::Options opcoes;
    // Preset to the opposite of what is expected, so the check proves that the dialog was set to
    // save.
    QFileDialog::AcceptMode modo = QFileDialog::AcceptOpen;
    QStringList filtros;
    executor.acao = [&](QDialog& d) {
        auto& dialogo = dynamic_cast<QFileDialog&>(d);
        opcoes = dialogo.options();
        modo = dialogo.acceptMode();
        filtros = dialogo.nameFilters();
        escolhe(dialogo, alvo);
        return QDialog::Accepted;
    };
    EXPECT_EQ(ui.chooseSaveFile(QStringLiteral("Exportar dados do grid"),
                                QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"),
                                pasta.path()),
              alvo);
    // This option is what keeps Qt from asking about a file that already exists, leaving the
    // question to the caller.
    EXPECT_TRUE(opcoes.testFlag(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(modo, QFileDialog::AcceptSave);
    // nameFilters() returns the parts between ";;" one by one, so the two formats of the converted
    // filter arrive as two entries.
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Excel XLSX (*.XLSX *.xlsx)"),
                                    QStringLiteral("Excel XLS (*.XLS *.xls)")}));
    ASSERT_EQ(executor.exibidas.size(), 1u);
    EXPECT_EQ(executor.exibidas[0].objeto, qtui::kNomeDialogoSalvar);
    EXPECT_EQ(executor.exibidas[0].titulo, QStringLiteral("Exportar dados do grid"));
}

TEST_F(InteracaoQt, AbrirDevolveOEscolhidoOuVazio) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("RETORNO.txt"));
    QFile f(arquivo);
    // The file has to exist because the dialog runs in ExistingFile mode; its content is
    // irrelevant, so it is left empty.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFileDialog::FileMode modoArquivo = QFileDialog::AnyFile;
    executor.acao = [&](QDialog& d) {
        auto& dialogo = dynamic_cast<QFileDialog&>(d);
        modoArquivo = dialogo.fileMode();
        escolhe(dialogo, arquivo);
        return QDialog::Accepted;
    };
    EXPECT_EQ(ui.chooseOpenFile(QStringLiteral("Retorno"), QStringLiteral("Texto|*.txt"), pasta.path()), arquivo);
    EXPECT_EQ(modoArquivo, QFileDialog::ExistingFile);
    EXPECT_EQ(executor.exibidas.back().objeto, qtui::kNomeDialogoAbrir);

    executor.acao = [](QDialog&) { return QDialog::Rejected; };
    // The arguments are the same as before, so the empty result comes from the cancellation alone.
    // Callers recognise a cancelled dialog by that empty string.
    EXPECT_EQ(ui.chooseOpenFile(QStringLiteral("Retorno"), QStringLiteral("Texto|*.txt"), pasta.path()),
              QString());
}

TEST_F(InteracaoQt, PainelDeProgressoELog) {
    // The bar and the label are children of a parent that lives on the stack. Declared after it,
    // they are destroyed first and detach themselves; in the reverse order the parent would delete
    // them as well.
    QWidget painel;
    QProgressBar barra(&painel);
    QLabel rotulo(&painel);
    QTextEdit log;
    ui.setPainelProgresso(&painel, &barra, &rotulo);
    ui.setLog(&log);
    // Hidden on purpose, so that finding it shown further down proves the progress calls bring it
    // up.
    painel.hide();

    ui.setProgressLabel(QStringLiteral("Gerando arquivo de pedidos..."));
    ui.setProgress(3, 10);
    EXPECT_FALSE(painel.isHidden());
    EXPECT_EQ(barra.maximum(), 10);
    EXPECT_EQ(barra.value(), 3);
    EXPECT_EQ(rotulo.text(), QStringLiteral("Gerando arquivo de pedidos..."));
    // A total of zero ends the progress and hides the panel. On a QProgressBar itself, a range of
    // 0 to 0 would mean a busy indicator instead.
    ui.setProgress(0, 0);
    EXPECT_TRUE(painel.isHidden());

    // The angle brackets check that the text is escaped: taken as HTML, "<404>" would not come
    // back intact from toPlainText().
    ui.logLine(QStringLiteral("Erro <404>"), LogColor::Red);
    ui.logLine(QStringLiteral("Pedido enviado"), LogColor::Green);
    // One paragraph for each call, with no blank line before the first or after the last.
    EXPECT_EQ(log.toPlainText(), QStringLiteral("Erro <404>\nPedido enviado"));
    EXPECT_TRUE(log.toHtml().contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(log.toHtml().contains(QStringLiteral("#008000")));

    // without a panel or a log nothing breaks
    QtInteraction sozinha;
    sozinha.setProgress(1, 2);
    sozinha.logLine(QStringLiteral("x"), LogColor::Black);
    // Progress and log lines do not go through the modal runner, so nothing has been recorded.
    EXPECT_EQ(executor.exibidas.size(), 0u);
}

} // namespace

// A dialog with no folder of its own never opens in the process's folder: first the user's
// documents (or home), then wherever the last file was chosen; a folder the caller names wins.
TEST_F(InteracaoQt, DialogoComecaNosDocumentosOuNaUltimaPasta) {
    QTemporaryDir casa;
    ASSERT_TRUE(QDir(casa.path()).mkpath(QStringLiteral("Documentos")));
    // The environment belongs to the whole process, so the old values are kept here and put back
    // at the end.
    const QByteArray homeAntes = qgetenv("HOME"), xdgAntes = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.path().toUtf8());
    // On Linux, Qt looks up the documents folder in user-dirs.dirs under this directory, so both
    // variables must point into the temporary home before a dialog opens.
    qputenv("XDG_CONFIG_HOME", (casa.path() + QStringLiteral("/.config")).toUtf8());
    ASSERT_TRUE(QDir(casa.path()).mkpath(QStringLiteral(".config")));
    {
        QFile dirs(casa.path() + QStringLiteral("/.config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        // $HOME is expanded when the entry is read, giving the temporary home plus "/Documentos".
        // That folder was created above so that a dialog can really start in it.
        dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    }
    QTemporaryDir outra;
    QStringList abertas;
    // Steers the handler below: empty cancels the dialog, anything else is chosen and accepted.
    QString escolher;
    executor.acao = [&](QDialog& d) {
        auto& dialogo = dynamic_cast<QFileDialog&>(d);
        // Recorded before a file is selected, since choosing one in another folder could move the
        // dialog there.
        abertas << QDir(dialogo.directory()).absolutePath();
        if (escolher.isEmpty()) return int(QDialog::Rejected);
        escolhe(dialogo, escolher);
        return int(QDialog::Accepted);
    };
    const QString filtro = QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX");
    // nothing chosen yet in this session: the documents (cancelled: remembers nothing)
    qtui::EsquecePastaDialogo();
    EXPECT_EQ(ui.chooseSaveFile(QStringLiteral("Exportar"), filtro), QString());
    escolher = outra.filePath(QStringLiteral("conferencia.xlsx"));
    // Still starts in the documents, as the cancelled dialog left nothing behind; accepting this
    // file makes its folder the remembered one.
    EXPECT_EQ(ui.chooseSaveFile(QStringLiteral("Exportar"), filtro), escolher);
    escolher.clear();
    // Cancelled, but its starting folder is recorded first. It begins where the save dialog ended,
    // so saving and opening share one remembered folder.
    ui.chooseOpenFile(QStringLiteral("Abrir"), filtro);
    ui.chooseOpenFile(QStringLiteral("Abrir"), filtro, casa.path());  // the caller's folder
    // Four openings in order: documents, documents again after the cancellation, the folder of the
    // saved file, and the folder passed by the caller.
    ASSERT_EQ(abertas.size(), 4);
    EXPECT_EQ(abertas[0], casa.path() + QStringLiteral("/Documentos"));
    EXPECT_EQ(abertas[1], casa.path() + QStringLiteral("/Documentos"));
    EXPECT_EQ(abertas[2], QDir(outra.path()).absolutePath());
    EXPECT_EQ(abertas[3], QDir(casa.path()).absolutePath());
    for (const QString& p : abertas) EXPECT_NE(p, QDir::currentPath());
    qputenv("HOME", homeAntes);
    // qgetenv returns an empty array for an unset variable, so an empty value is restored by
    // removing it rather than by defining it as empty.
    if (xdgAntes.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    else qputenv("XDG_CONFIG_HOME", xdgAntes);
}
