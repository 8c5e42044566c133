#pragma once
// The shared data module: the one database connection Database1, the language dispatcher and
// the grid texts loaded from the optional translation file.
#include "common/forms/localizador_grade.h"
#include "database.h"

#include <QString>
#include <QStringList>

namespace zepra::host {

/// Languages of the module's windows: 1 Portuguese, 2 Spanish, 3 English.
class TsiLangDispatcher {
public:
    const QStringList LangNames{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                QStringLiteral("English")};

    int ActiveLanguage() const noexcept { return ativo_; }
    /// Selects a language by its number; a number outside 1..3 selects 1.
    void SetActiveLanguage(int idioma);

private:
    int ativo_ = 1;
};

/// The language number of a "LANGUAGE" parameter text: 1 when empty, not an integer or not one
/// of the three languages.
int IdiomaDoParametro(const QString& valor);
/// The company of a "DEFAULT COMPANY" parameter text, read as a floating-point number with
/// the module's decimal separator; 1 when empty or not a number.
double EmpresaDoParametro(const QString& valor);

class TDataModule_Library {
public:
    static constexpr const char* SqlSetRole = "SET ROLE zepra_user";
    static constexpr const char* SqlSetNls = "SELECT zepra.set_nls_parameters()";
    static constexpr const char* SqlSetEmpresa = "SELECT zepra_pkg_zepra.set_empresa(:empresa)";

    /// Creates the module; `pastaHost` is where the translation file is looked for (the host
    /// executable's folder).
    explicit TDataModule_Library(const QString& pastaHost);
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    TDatabase Database1;
    TsiLangDispatcher siLangDispatcher_Main;
    forms::LocalizadorGrade cxLocalizer;

    /// Loads "traducaodevexpress.ini" of the folder when it exists and is well formed, selects
    /// its second language (clamped) and activates it; otherwise the grids keep their texts.
    void DataModuleCreate(const QString& pastaHost);
    /// On a connection of its own: enables the application role, sets the session formats and
    /// makes "DEFAULT COMPANY" (1 by default) the current company.
    void Database1AfterConnect();
};

} // namespace zepra::host
