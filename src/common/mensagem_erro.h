#pragma once
#include "common/db/connection.h"

#include <QString>

namespace zepra {

/// The user message the database gives for a raw error text; the raw text itself when the
/// translation cannot be had (connection lost, routine missing), so the user always sees
/// something readable.
QString MensagemErroTraduzida(const db::Connection& conn, const QString& mensagemTecnica);

} // namespace zepra
