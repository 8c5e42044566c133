#include "f_processar_contabilizacao_inconsistencia.h"

#include "common/forms/configuracao_modulo.h"
#include "common/forms/excecao.h"
#include "common/u_zepra.h"
#include "execucao_modal.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace zepra::forms {
namespace {

struct ColunaGrade {
    const char* legenda;
    const char* campo;
    int largura;
};

const ColunaGrade kColunas[] = {{"Empresa", "CODIGO_EMPRESA", 70}, {"Data", "DATA", 80},
                                {"Chave", "CHAVE", 120},          {"Espécie", "ESPECIE", 90},
                                {"Documento", "DOCUMENTO", 100},  {"Descrição", "DESCRICAO", 380}};

// Integer with the group point: 1234 -> "1.234".
QString agrupado(long long n) {
    QString digitos = QString::number(n < 0 ? -n : n);
    for (qsizetype i = digitos.size() - 3; i > 0; i -= 3)
        digitos.insert(i, FormatoModulo().ThousandSeparator);
    return n < 0 ? QLatin1Char('-') + digitos : digitos;
}

class ModeloInconsistencias : public QAbstractTableModel {
public:
    explicit ModeloInconsistencias(const db::Dataset& dados, QObject* pai)
        : QAbstractTableModel(pai), dados_(dados) {}

    void recarrega() {
        beginResetModel();
        endResetModel();
    }

    int rowCount(const QModelIndex& pai) const override {
        return pai.isValid() ? 0 : static_cast<int>(dados_.rowCount());
    }
    int columnCount(const QModelIndex& pai) const override {
        return pai.isValid() ? 0 : static_cast<int>(std::size(kColunas));
    }

    QVariant data(const QModelIndex& i, int papel) const override {
        if (!i.isValid() || papel != Qt::DisplayRole) {
            if (papel == Qt::TextAlignmentRole && i.column() == 0)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        }
        int c = dados_.columnIndex(QString::fromLatin1(kColunas[i.column()].campo));
        if (c < 0) return {};
        const QVariant& v = dados_.value(static_cast<size_t>(i.row()), c);
        if (v.isNull()) return QString();
        if (v.typeId() == QMetaType::QDate) return FormatoModulo().DateToStr(v.toDate());
        if (v.typeId() == QMetaType::QDateTime)
            return FormatoModulo().DateToStr(v.toDateTime().date());
        return v.toString();
    }

    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o != Qt::Horizontal) return {};
        if (papel == Qt::DisplayRole) return QString::fromUtf8(kColunas[secao].legenda);
        if (papel == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }

private:
    const db::Dataset& dados_;
};

} // namespace

// Footer strip of the grid: the row count under the Empresa column.
class RodapeGrade : public QWidget {
public:
    RodapeGrade(QTableView* grade, QWidget* pai) : QWidget(pai), grade_(grade) {
        setFixedHeight(20);
        connect(grade->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { update(); });
        connect(grade->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { update(); });
    }
    QString texto;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(212, 208, 200));
        const QHeaderView* cab = grade_->horizontalHeader();
        const int x = grade_->frameWidth() + grade_->verticalHeader()->width() + cab->sectionViewportPosition(0);
        QRect celula(x + 1, 2, cab->sectionSize(0) - 2, height() - 4);
        p.fillRect(celula, QColor(0xF0, 0xF0, 0xF0));
        p.setPen(QColor(128, 128, 128));
        p.drawRect(celula.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        p.drawText(celula.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, texto);
    }

private:
    QTableView* grade_;
};

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(
    const db::Connection& conexao, QWidget* parent)
    : TF_Single_Form5(parent), nucleo_(conexao), Relatorio(nucleo_.Q_Inconsistencia) {
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    resize(885, 560);

    B_Imprime = AdicionaBotao(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"));
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { Protegido(this, [this] { B_ImprimeClick(); }); });

    cxGrid_Inconsistencia = new QTableView(AreaCliente());
    cxGrid_Inconsistencia->setObjectName(QStringLiteral("cxGrid_Inconsistencia"));
    cxGrid_Inconsistencia->setProperty("gradeComponente", true);
    cxGrid_Inconsistencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid_Inconsistencia->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid_Inconsistencia->setAlternatingRowColors(true);
    cxGrid_Inconsistencia->verticalHeader()->setDefaultSectionSize(20);
    cxGrid_Inconsistencia->horizontalHeader()->setStretchLastSection(true);
    cxGrid_Inconsistencia->setStyleSheet(QStringLiteral(
        "QTableView { alternate-background-color: rgb(241,240,237); background: white; }"
        "QHeaderView::section { background: rgb(222,222,188); padding: 2px; border: 0px;"
        " border-right: 1px solid rgb(160,160,140); border-bottom: 1px solid rgb(160,160,140); }"));
    auto* modelo = new ModeloInconsistencias(nucleo_.Q_Inconsistencia, this);
    modelo_ = modelo;
    cxGrid_Inconsistencia->setModel(modelo);
    for (int i = 0; i < static_cast<int>(std::size(kColunas)); ++i)
        cxGrid_Inconsistencia->setColumnWidth(i, kColunas[i].largura);
    rodape_ = new RodapeGrade(cxGrid_Inconsistencia, AreaCliente());

    auto* layout = new QVBoxLayout(AreaCliente());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(cxGrid_Inconsistencia, 1);
    layout->addWidget(rodape_);

    Relatorio.BeforePrint = [this] { RelatorioBeforePrint(); };
    CriaImpressora = [] {
        auto impressora = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
        if (padrao.isNull()) throw std::runtime_error("Nenhuma impressora padrão instalada.");
        impressora->setPrinterName(padrao.printerName());
        return impressora;
    };

    nucleo_.FormCreate();
    AtualizaGrade();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia() = default;

void TF_ProcessarContabilizacaoInconsistencia::AtualizaGrade() {
    static_cast<ModeloInconsistencias*>(modelo_)->recarrega();
    rodape_->texto = TextoRodape();
    rodape_->update();
}

QString TF_ProcessarContabilizacaoInconsistencia::TextoRodape() const {
    return QStringLiteral("Total:") + agrupado(static_cast<long long>(nucleo_.Q_Inconsistencia.rowCount()));
}

void TF_ProcessarContabilizacaoInconsistencia::MostraModal() {
    AtualizaGrade();
    ExecutaModal(*this);
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint() {
    Relatorio.pplbEmpresa = nucleo_.sEmpresaContabil;
    Relatorio.pplbPeriodo = nucleo_.sPeriodoContabil;
}

int TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick() {
    std::unique_ptr<QPrinter> impressora = CriaImpressora();
    Relatorio.DataEmissao = DataHoraServidor(nucleo_.Conexao()).date();
    return Relatorio.Print(*impressora);
}

} // namespace zepra::forms
