#pragma once
// Qt's own texts (standard buttons "Sim"/"Não", file and print preview dialogs, calendar) in
// the session's language, from the translations the system ships with Qt.
#include <QString>

namespace zepra::forms {

/// Qt's translation name of a module language: 1 "pt_BR", 2 "es", 3 "en".
QString LocaleDoIdioma(int idioma);

/// Installs Qt's translations of the language (1 Portuguese, 2 Spanish, 3 English; any other
/// number is 1) on the application, replacing those installed before, and makes the language
/// the default locale of the widgets. False when the system has no translation file for it (Qt's
/// English texts stay); English needs none. `pasta` overrides Qt's translations folder.
bool InstalaTraducoesQt(int idioma, const QString& pasta = {});

} // namespace zepra::forms
