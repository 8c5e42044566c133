// What the routing window remembers of its user between openings: company, period length,
// order page, and each list's sort and column widths. Kept per connected user, since one
// workstation account may serve several ERP users.
#include "f_integracao_pedidos_roteirizacao.h"

#include "common/u_zepra.h"
#include "common/views/grid_table_model.h"
#include "common/views/grid_widget.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTabWidget>

namespace zepra::routing::views {
namespace {

using zepra::views::GridWidget;

QString grupoUsuario(const QString& usuario) {
    // user names may hold characters the INI keys would escape differently
    return QStringLiteral("usuario_") + QString::fromLatin1(usuario.toUtf8().toHex());
}

} // namespace

std::function<QString()>& TF_IntegracaoPedidosRoteirizacao::ArquivoPreferencias() {
    // set while the module loads: no order of static objects to depend on
    static std::function<QString()> arquivo;
    return arquivo;
}

QString TF_IntegracaoPedidosRoteirizacao::ArquivoPreferenciasPadrao() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
        .filePath(QStringLiteral("roteirizacao.ini"));
}

void TF_IntegracaoPedidosRoteirizacao::RestauraPreferencias() {
    arquivoPreferencias_ = ArquivoPreferencias() ? ArquivoPreferencias()() : QString();
    if (arquivoPreferencias_.isEmpty()) return;
    usuarioPreferencias_ = UsuarioBanco(nucleo_.Conexao());
    QSettings ini(arquivoPreferencias_, QSettings::IniFormat);
    ini.beginGroup(grupoUsuario(usuarioPreferencias_));

    routing::EstadoJanela& e = nucleo_.estado;
    bool ok = false;
    const int empresa = ini.value(QStringLiteral("empresa")).toInt(&ok);
    // a company the user may no longer see is not offered
    if (ok && empresa != e.cmbEmpresa.value_or(-1) && nucleo_.Q_Empresa.isOpen() &&
        nucleo_.Q_Empresa.locate(QStringLiteral("CODIGO_EMPRESA"), empresa))
        nucleo_.SelecionaEmpresa(empresa);

    const int dias = ini.value(QStringLiteral("dias_periodo")).toInt(&ok);
    if (ok && dias >= 0 && dias <= 3660 && e.edtDataFinal.isValid()) e.edtDataInicial = e.edtDataFinal.addDays(-dias);

    const int pagina = ini.value(QStringLiteral("pagina_pedidos")).toInt(&ok);
    if (ok && pagina >= static_cast<int>(PaginaPedidos::Pendentes) &&
        pagina <= static_cast<int>(PaginaPedidos::Roteirizados)) {
        const auto p = static_cast<PaginaPedidos>(pagina);
        if (p != PaginaPedidos::Roteirizados || e.tabPedidoRoteirizadoVisible) e.pgPedidos = p;
    }

    for (GridWidget* g : Grades()) {
        if (!g->grid()) continue;
        ini.beginGroup(g->objectName());
        const QString campo = ini.value(QStringLiteral("ordem")).toString();
        if (!campo.isEmpty() && g->grid()->definition().column(campo))
            ordensPendentes_[g] = {campo, ini.value(QStringLiteral("crescente"), true).toBool()};
        // fitted lists share the grid's width themselves
        if (!g->grid()->definition().autoWidth()) {
            ini.beginGroup(QStringLiteral("larguras"));
            for (const QString& chave : ini.childKeys()) {
                const int largura = ini.value(chave).toInt(&ok);
                if (grid::ColumnSpec* c = g->grid()->definition().column(chave); c && ok && largura >= 16 && largura <= 2000)
                    c->width = largura;
            }
            ini.endGroup();
        }
        ini.endGroup();
    }
}

void TF_IntegracaoPedidosRoteirizacao::GravaPreferencias() {
    if (usuarioPreferencias_.isEmpty() || arquivoPreferencias_.isEmpty()) return;  // never shown: nothing chosen
    QSettings ini(arquivoPreferencias_, QSettings::IniFormat);
    ini.beginGroup(grupoUsuario(usuarioPreferencias_));
    const routing::EstadoJanela& e = nucleo_.estado;
    if (e.cmbEmpresa) ini.setValue(QStringLiteral("empresa"), *e.cmbEmpresa);
    if (e.edtDataInicial.isValid() && e.edtDataFinal.isValid() && e.edtDataInicial <= e.edtDataFinal)
        ini.setValue(QStringLiteral("dias_periodo"), e.edtDataInicial.daysTo(e.edtDataFinal));
    ini.setValue(QStringLiteral("pagina_pedidos"), static_cast<int>(e.pgPedidos));

    for (GridWidget* g : Grades()) {
        if (!g->grid() || !g->model()) continue;
        ini.beginGroup(g->objectName());
        if (const auto ordem = g->grid()->sortOrder()) {
            ini.setValue(QStringLiteral("ordem"), ordem->first);
            ini.setValue(QStringLiteral("crescente"), ordem->second);
        } else if (!ordensPendentes_.count(g)) {
            ini.remove(QStringLiteral("ordem"));
            ini.remove(QStringLiteral("crescente"));
        }
        // a list never searched has the widths of its captions only: keep the saved ones
        if (!g->grid()->definition().autoWidth() && g->grid()->dataset().isOpen()) {
            ini.beginGroup(QStringLiteral("larguras"));
            for (int c = 0; c < g->model()->columnCount(); ++c)
                if (g->model()->columnAt(c).kind != grid::ColumnKind::CheckBox)
                    ini.setValue(g->model()->columnAt(c).field, g->table()->columnWidth(c));
            ini.endGroup();
        }
        ini.endGroup();
    }
}

} // namespace zepra::routing::views
