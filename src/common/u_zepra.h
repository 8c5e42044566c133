#pragma once
// Small database routines every window of the module uses. Each runs one statement on the
// connection it is given and keeps no state between calls.
#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <vector>

namespace zepra {

/// The server's date and time (seconds), never the workstation's clock.
QDateTime DataHoraServidor(const db::Connection& conn);
/// The session's current company code.
int EmpresaAtual(const db::Connection& conn);
/// Corporate name in upper case; "<Todas>" for 0 or less (no query); empty when unknown.
QString NomeEmpresa(const db::Connection& conn, double empresa);
/// The connected database user's name.
QString UsuarioBanco(const db::Connection& conn);
/// The connected database user's numeric id.
int CodigoUsuarioBanco(const db::Connection& conn);
/// Next value of a sequence named "SCHEMA.SEQUENCE" (blanks around it are ignored). Any
/// failure becomes "Sequence <name> não existe!"; the caller's transaction survives it.
double ProximoValorSequencia(const db::Connection& conn, const QString& sequencia);
/// First column of the first row of "SELECT columns FROM table WHERE key = value [AND (extra)]",
/// or a null QVariant when no row matches. Table, columns and condition are the module's own
/// constants; only the key value is bound.
QVariant BuscaValor(const db::Connection& conn, const QString& tabela, const QString& campos,
                    const QString& campoChave, const QString& condicaoExtra,
                    const QVariant& valorChave);
/// Empties list `chave` of this connection's CLAUSULA_IN rows.
void LimpaClausulaIn(const db::Connection& conn, int chave);
/// Adds one element to list `chave`: numbers go to NUMERO, dates to DATA, texts to CARACTER;
/// any other type (Int64, Boolean, Null…) raises "Tipo de dado inválido!" and inserts nothing.
/// Values of bigint columns (order numbers) arrive as qlonglong, an Int64: pass them as
/// `toDouble()`, the way the order number's float field was passed originally.
void InsereClausulaIn(const db::Connection& conn, int chave, const QVariant& valor);
/// The same for many elements in one statement; all are checked before anything is inserted.
void InsereClausulaIn(const db::Connection& conn, int chave, const std::vector<QVariant>& valores);
/// Every occurrence of `procurado` replaced, scanning left to right; replacements are not
/// scanned again; an empty `procurado` leaves the text unchanged.
QString SubstituiTexto(const QString& texto, const QString& procurado, const QString& novo);

} // namespace zepra
