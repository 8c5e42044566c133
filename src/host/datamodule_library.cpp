/*
 * Turns parameter texts into language and company numbers, and prepares the connections Database1
 * opens itself. The constructor hooks Database1AfterConnect() into Database1, so it runs inside
 * Open(), where an exception from any of its statements closes the connection again.
 */
#include "datamodule_library.h"

#include "common/forms/configuracao_modulo.h"

#include <QFileInfo>

namespace zepra::host {

void TsiLangDispatcher::SetActiveLanguage(int idioma) {
    ativo_ = idioma >= 1 && idioma <= LangNames.size() ? idioma : 1;
}

int IdiomaDoParametro(const QString& valor) {
    bool ok = false;
    int n = valor.trimmed().toInt(&ok);
    return ok && n >= 1 && n <= 3 ? n : 1;
}

double EmpresaDoParametro(const QString& valor) {
    QString texto = valor.trimmed();
    texto.replace(forms::FormatoModulo().decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    double n = texto.toDouble(&ok);
    return ok ? n : 1.0;
}

TDataModule_Library::TDataModule_Library(const QString& pastaHost) {
    Database1.AfterConnect = [this] { Database1AfterConnect(); };
    DataModuleCreate(pastaHost);
}

void TDataModule_Library::DataModuleCreate(const QString& pastaHost) {
    const QString caminho = pastaHost + QLatin1Char('/') + QLatin1String(forms::ArquivoTraducaoGrade);
    if (!QFileInfo(caminho).isFile()) return;
    if (!cxLocalizer.LoadFromFile(caminho)) return;  // malformed: built-in texts
    cxLocalizer.SetLanguageIndex(1);
    cxLocalizer.SetActive(true);
}

void TDataModule_Library::Database1AfterConnect() {
    const db::Connection& c = Database1.Conexao();
    // PostgreSQL has no role password: the login itself was authenticated with the
    // installation's password, and only a member of the role may enable it
    c.execute(SqlSetRole);
    c.execute(SqlSetNls);
    // The parameter is read at connect time, so Params must be filled before Open(); otherwise
    // company 1 is set.
    c.execute(SqlSetEmpresa,
              {{"empresa", EmpresaDoParametro(Database1.ParamValue(QStringLiteral("DEFAULT COMPANY")))}});
}

} // namespace zepra::host
