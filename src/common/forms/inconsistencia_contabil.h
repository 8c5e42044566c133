#pragma once
// The accounting road of the error window: a failed accounting run records its inconsistencies,
// the user sees them in a window (only when there are any), and the table is emptied again on
// every path.
#include "common/db/connection.h"
#include "common/db/dataset.h"
#include "common/grid/grid.h"

#include <QString>

#include <functional>
#include <memory>

namespace zepra::forms {

/// Behaviour of TF_ProcessarContabilizacaoInconsistencia without its widgets.
class ProcessarContabilizacaoInconsistencia {
public:
    static constexpr const char* SqlInconsistencia =
        "select i.*, substr(i.descricao_erro, 1, 250) as descricao "
        "from zepra_fis.inconsistencia_contabilizacao i order by i.data, i.especie";
    static constexpr const char* SqlGravaInconsistencia =
        "SELECT zepra_fis_pkg_inconsistencia_contabil.grava_inconsistencia()";
    static constexpr const char* SqlZeraInconsistencia =
        "SELECT zepra_fis_pkg_inconsistencia_contabil.zera_inconsistencia()";
    static constexpr const char* SqlApagaInconsistencias =
        "DELETE FROM zepra_fis.inconsistencia_contabilizacao";

    explicit ProcessarContabilizacaoInconsistencia(const db::Connection& conexao);

    /// Company name and period of the report header.
    QString sEmpresaContabil;
    QString sPeriodoContabil;
    /// The inconsistencies of this connection, by date then kind.
    db::Dataset Q_Inconsistencia{SqlInconsistencia};
    /// What the window's grid shows of them: six columns, headers centred, the row count
    /// under Empresa ("Total:,0").
    grid::Grid Grade{Q_Inconsistencia, DefinicaoGrade()};

    static grid::GridDefinition DefinicaoGrade();

    /// Creation: the current company's name and "<server date> a <server date>".
    void FormCreate();
    /// Closes and reopens Q_Inconsistencia; true when it holds rows.
    bool AbreInconsistencias();

    const db::Connection& Conexao() const noexcept { return conexao_; }

    /// Records the failed accounting run's inconsistencies.
    static void GravaInconsistencia(const db::Connection& conexao);
    /// Resets the inconsistency state and empties the table (one transaction).
    static void ZeraInconsistencia(const db::Connection& conexao);

private:
    const db::Connection& conexao_;
};

/// What the accounting road needs from its window.
class JanelaInconsistencias {
public:
    virtual ~JanelaInconsistencias() = default;
    virtual ProcessarContabilizacaoInconsistencia& Nucleo() = 0;
    /// Shows the window modally; returns when the user closes it.
    virtual void MostraModal() = 0;
};

using CriaJanelaInconsistencias = std::function<std::unique_ptr<JanelaInconsistencias>()>;

/// The accounting road: record the inconsistencies, create the window, show it modally only
/// when the query returned rows; then, whatever happened (errors included), release the window
/// and run the clean-up. The first error met is rethrown after the clean-up. Returns whether
/// the window was shown.
bool RamoContabil(const db::Connection& conexao, const CriaJanelaInconsistencias& criaJanela);

} // namespace zepra::forms
