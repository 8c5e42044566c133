/*
 * Asks the database to translate an error text, and falls back to the text received on a closed
 * connection, an empty result or any exception.
 */
#include "mensagem_erro.h"

namespace zepra {

QString MensagemErroTraduzida(const db::Connection& conn, const QString& mensagemTecnica) {
    try {
        if (!conn.isOpen()) return mensagemTecnica;
        QString m = conn.queryValue("select zepra_pkg_erro.mensagem_erro(:1) AS mensagem",
                                    {{"1", mensagemTecnica}})
                        .toString();
        return m.isEmpty() ? mensagemTecnica : m;
    } catch (...) {
        return mensagemTecnica;
    }
}

} // namespace zepra
