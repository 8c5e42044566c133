// The grid export read back by independent readers (openpyxl for .xlsx, xlrd for .xls).
#include "common/grid/excel_export.h"
#include "sample_orders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <utility>

using namespace zepra;

namespace {

// Records what the save dialog was asked with.
class RecordingInteraction : public ScriptedInteraction {
public:
    QString title, filter;
    QString chooseSaveFile(const QString& t, const QString& f, const QString& d) override {
        title = t;
        filter = f;
        return ScriptedInteraction::chooseSaveFile(t, f, d);
    }
};

struct Cell {
    QString kind;  // n, s, d
    QJsonValue value;
    QString format;
};

struct Workbook {
    QStringList sheets;
    std::map<std::pair<int, int>, Cell> cells;
    int maxRow = -1, maxCol = -1;

    const Cell* at(int row, int col) const {
        auto it = cells.find({row, col});
        return it == cells.end() ? nullptr : &it->second;
    }
};

Workbook readBack(const QString& path) {
    QProcess p;
    p.start("/usr/bin/python3", {ZEPRA_WORKBOOK_READER, path});
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    Workbook wb;
    for (const auto& s : o["sheets"].toArray()) wb.sheets << s.toString();
    for (const auto& v : o["cells"].toArray()) {
        const QJsonObject c = v.toObject();
        const int row = c["row"].toInt(), col = c["col"].toInt();
        wb.cells[{row, col}] = {c["kind"].toString(), c["value"], c["format"].toString()};
        wb.maxRow = std::max(wb.maxRow, row);
        wb.maxCol = std::max(wb.maxCol, col);
    }
    return wb;
}

#define EXPECT_CELL(wb, r, c, k, v, f)                                                     \
    do {                                                                                   \
        const Cell* cell_ = (wb).at(r, c);                                                 \
        ASSERT_NE(cell_, nullptr) << "no cell at " << (r) << "," << (c);                   \
        EXPECT_EQ(cell_->kind.toStdString(), k) << "cell " << (r) << "," << (c);           \
        EXPECT_EQ(cell_->value, QJsonValue(v)) << "cell " << (r) << "," << (c) << " = "    \
                                               << cell_->value.toVariant().toString().toStdString(); \
        if (QString(f) != "*") {                                                           \
            EXPECT_EQ(cell_->format.toStdString(), std::string(f)) << "cell " << (r) << "," << (c); \
        }                                                                                  \
    } while (0)

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        testdata::fillOrders(data);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
    db::Dataset data;
};

// ---- contents, for both formats ----

struct FormatCase {
    const char* file;
    const char* generalFormat;  // how the reader names Excel's general format
};

class ExportContentTest : public ExportTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(ExportContentTest, EveryShownRowVisibleColumnsTypedCells) {
    grid::Grid g(data, testdata::ordersGrid());
    g.setTicked(2, true);              // a tick does not limit the export
    g.sortBy("TOTAL_PESO", false);     // view order: 105, 101, 102, 103, 104
    RecordingInteraction ui;
    ui.fileAnswers = {path(GetParam().file)};
    ExportaGridExcel(g, ui);

    ASSERT_TRUE(QFileInfo::exists(path(GetParam().file)));
    EXPECT_EQ(ui.title, "Exportar dados do grid");
    EXPECT_EQ(ui.filter, "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS");
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, MessageKind::Information);
    EXPECT_EQ(ui.messages[0].text, "Exportação do grid concluída.");

    const Workbook wb = readBack(path(GetParam().file));
    EXPECT_EQ(wb.sheets, QStringList{"pedidos"});
    // header of captions; the unlabelled tick column (its 0/1 mean nothing in a workbook) and
    // the hidden columns are absent
    const QStringList captions = {"Pedido", "Razão Social", "Emissão", "Peso", "Volumes", "Entrega"};
    for (int c = 0; c < captions.size(); ++c) EXPECT_CELL(wb, 0, c, "s", captions[c], "*");
    EXPECT_EQ(wb.maxCol, 5);
    EXPECT_EQ(wb.maxRow, 5);
    for (const auto& [pos, cell] : wb.cells) {
        EXPECT_NE(cell.value, QJsonValue("entregar cedo"));
        EXPECT_NE(cell.value, QJsonValue("A"));
        EXPECT_NE(cell.value, QJsonValue(0.0)) << pos.first << "," << pos.second;  // no tick
    }
    const char* general = GetParam().generalFormat;
    // first row of the view: order 105
    EXPECT_CELL(wb, 1, 0, "n", 105.0, general);
    EXPECT_CELL(wb, 1, 1, "s", "Supermercado Ideal", "*");
    EXPECT_CELL(wb, 1, 2, "d", "2024-12-31", "dd/mm/yyyy");
    EXPECT_CELL(wb, 1, 3, "n", 15000.0, "#,##0.00");
    EXPECT_CELL(wb, 1, 4, "n", 250.6, "#,##0");
    // order 101, the numbers unrounded under their display format
    EXPECT_CELL(wb, 2, 0, "n", 101.0, general);
    EXPECT_CELL(wb, 2, 3, "n", 1234.5, "#,##0.00");
    EXPECT_CELL(wb, 2, 5, "d", "2024-03-08", "dd/mm/yyyy");
    // order 102: accented text, a date-time with its time
    EXPECT_CELL(wb, 3, 1, "s", "Mercado Bom Preço", "*");
    EXPECT_CELL(wb, 3, 3, "n", 980.125, "#,##0.00");
    EXPECT_CELL(wb, 3, 5, "d", "2024-03-09T14:30:15", "dd/mm/yyyy hh:mm:ss");
    // order 103 is the ticked one: exported like the others
    EXPECT_CELL(wb, 4, 0, "n", 103.0, general);
    EXPECT_CELL(wb, 4, 1, "s", "Açougue São José", "*");
    // order 104: null date and weight leave empty cells
    EXPECT_CELL(wb, 5, 0, "n", 104.0, general);
    EXPECT_EQ(wb.at(5, 2), nullptr);
    EXPECT_EQ(wb.at(5, 3), nullptr);
}

TEST_P(ExportContentTest, UserFilterLimitsTheRows) {
    grid::Grid g(data, testdata::ordersGrid());
    g.setFilterText("RAZAO_SOCIAL", "padaria");
    ScriptedInteraction ui;
    ui.fileAnswers = {path(GetParam().file)};
    ExportaGridExcel(g, ui);
    const Workbook wb = readBack(path(GetParam().file));
    EXPECT_EQ(wb.maxRow, 2);
    EXPECT_CELL(wb, 1, 1, "s", "Padaria Central", "*");
    EXPECT_CELL(wb, 2, 1, "s", "Padaria do Bairro", "*");
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportContentTest,
                         ::testing::Values(FormatCase{"pedidos.xlsx", "General"},
                                           FormatCase{"pedidos.xls", "General"}),
                         [](const auto& info) {
                             return QFileInfo(info.param.file).suffix().toStdString();
                         });

// ---- the chosen name decides ----

struct NameCase {
    const char* name;
    const char* chosen;    // empty = dialog cancelled
    const char* written;   // "xlsx", "xls" or "" (nothing)
    bool raises;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ExportNameTest : public ExportTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ExportNameTest, ExtensionDecidesTheFormat) {
    const NameCase& c = GetParam();
    grid::Grid g(data, testdata::ordersGrid());
    ScriptedInteraction ui;
    const QString file = *c.chosen ? path(c.chosen) : QString();
    ui.fileAnswers = {file};
    if (c.raises) {
        try {
            ExportaGridExcel(g, ui);
            ADD_FAILURE() << "no exception";
        } catch (const grid::ExportError& e) {
            EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
        }
    } else {
        ExportaGridExcel(g, ui);
    }
    EXPECT_EQ(ui.fileDialogs, 1);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), *c.written ? 1 : 0);
    if (!*c.written) {
        EXPECT_TRUE(ui.messages.empty());
        return;
    }
    ASSERT_EQ(ui.messagesOf(MessageKind::Information), std::vector<QString>{"Exportação do grid concluída."});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(8);
    // the file's own signature, not its name, tells the format
    if (QString(c.written) == "xlsx") EXPECT_TRUE(head.startsWith("PK\x03\x04"));
    else EXPECT_TRUE(head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"));
    EXPECT_EQ(readBack(file).maxRow, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ExportNameTest,
    ::testing::Values(NameCase{"mixed_case_xlsx", "conferencia.Xlsx", "xlsx", false},
                      NameCase{"upper_case_xls", "conferencia.XLS", "xls", false},
                      NameCase{"dotted_name_xls", "conf.2024.xls", "xls", false},
                      NameCase{"csv_refused", "conferencia.csv", "", true},
                      NameCase{"no_extension_refused", "conferencia", "", true},
                      NameCase{"cancelled", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- an existing file ----

TEST_F(ExportTest, ExistingFileAndNoWritesNothing) {
    const QString file = path("existente.xlsx");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo anterior");
    }
    grid::Grid g(data, testdata::ordersGrid());
    ScriptedInteraction ui;
    ui.fileAnswers = {file};
    ui.confirmAnswers = {false};
    ExportaGridExcel(g, ui);
    EXPECT_EQ(ui.questions, std::vector<QString>{"Arquivo já existe. Deseja substituí-lo?"});
    EXPECT_TRUE(ui.messages.empty());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("conteudo anterior"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(ExportTest, ExistingFileAndYesReplacesIt) {
    const QString file = path("existente.xls");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("conteudo anterior");
    }
    grid::Grid g(data, testdata::ordersGrid());
    ScriptedInteraction ui;
    ui.fileAnswers = {file};
    ui.confirmAnswers = {true};
    ExportaGridExcel(g, ui);
    EXPECT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(readBack(file).maxRow, 5);
    EXPECT_EQ(ui.messagesOf(MessageKind::Information).size(), 1u);
}

TEST_F(ExportTest, EscolheArquivoExcelReturnsTheAnswer) {
    RecordingInteraction ui;
    ui.fileAnswers = {path("novo.xlsx"), QString()};
    EXPECT_EQ(EscolheArquivoExcel(ui), path("novo.xlsx"));
    EXPECT_EQ(EscolheArquivoExcel(ui), QString());
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_EQ(ui.title, "Exportar dados do grid");
}

// ---- failures are reported, not crashed on ----

struct FailureCase {
    const char* name;
    const char* file;
    bool targetIsFolder;  // else the folder does not exist
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ExportFailureTest : public ExportTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ExportFailureTest, UnwritableTargetGivesAPortugueseError) {
    const FailureCase& c = GetParam();
    grid::Grid g(data, testdata::ordersGrid());
    ScriptedInteraction ui;
    ui.confirmAnswers = {true};
    const QString file = c.targetIsFolder ? path(c.file) : path(QString("nao/existe/") + c.file);
    if (c.targetIsFolder) {
        ASSERT_TRUE(QDir(dir.path()).mkdir(c.file));
    }
    ui.fileAnswers = {file};
    try {
        ExportaGridExcel(g, ui);
        ADD_FAILURE() << "no exception";
    } catch (const grid::ExportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("Não foi possível gravar o arquivo")) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(file)) << e.what();
    }
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(QFileInfo(file).isDir(), c.targetIsFolder);
    // no temporary file is left behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportFailureTest,
                         ::testing::Values(FailureCase{"missing_folder_xlsx", "x.xlsx", false},
                                           FailureCase{"missing_folder_xls", "x.xls", false},
                                           FailureCase{"folder_named_xlsx", "x.xlsx", true},
                                           FailureCase{"folder_named_xls", "x.xls", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExportTest, TooManyRowsForExcel97WritesNothing) {
    db::Dataset big;
    big.defineColumns({{"N", 0, db::ValueKind::Integer}});
    for (qlonglong i = 0; i < 65536; ++i) big.appendRow({i});
    grid::GridDefinition def;
    def.addColumn("N", "Número");
    db::DatasetView view(big);
    EXPECT_THROW(grid::writeGridExcel(def, view, path("grande.xls"), grid::ExcelFileFormat::Xls),
                 grid::ExportError);
    EXPECT_FALSE(QFileInfo::exists(path("grande.xls")));
}

TEST(SheetName, FromTheFileName) {
    EXPECT_EQ(grid::sheetNameFor("/tmp/conferência pedidos.xlsx"), "conferência pedidos");
    EXPECT_EQ(grid::sheetNameFor("/tmp/a[1]:b?.xls"), "a1b");
    EXPECT_EQ(grid::sheetNameFor("/tmp/.xls"), "Plan1");
    EXPECT_EQ(grid::sheetNameFor("/tmp/" + QString(40, 'x') + ".xlsx").size(), 31);
}

} // namespace
