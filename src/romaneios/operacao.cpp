/*
 * Guards and number helpers shared by the manifest operations. Both ownership checks run one
 * parameterised query through the same helper, and an empty outcome lets the caller go on.
 */
#include "operacao.h"

#include "common/grid/display_format.h"
#include "consultas_carga.h"

namespace zepra::romaneios {
namespace {

Desfecho Confere(const Contexto& ctx, const char* sql, const char* parametro, long long chave,
                 const QString& oQue) {
    const auto r = ctx.conn.query(sql, {{parametro, chave}});
    // The empty test must come first, since the second half reads row 0. A missing key and another
    // company's key get the same refusal.
    if (r.rows.empty() || r.rows[0][0].toInt() != ctx.empresa)
        return Desfecho::Recusa(QStringLiteral("OPERAÇÃO NÃO PERMITIDA! %1 %2 não existe na empresa %3. "
                                               "Por favor verifique.")
                                    .arg(oQue)
                                    .arg(chave)
                                    .arg(ctx.empresa));
    return {};
}

} // namespace

Desfecho ConfereRomaneio(const Contexto& ctx, long long romaneio) {
    return Confere(ctx, sql::EmpresaRomaneio, "SEQUENCIAL_ROMANEIO", romaneio, QStringLiteral("O romaneio"));
}

Desfecho ConfereRetorno(const Contexto& ctx, long long retorno) {
    return Confere(ctx, sql::EmpresaRetorno, "ID_RETORNO_ROTEIRIZADOR", retorno, QStringLiteral("O retorno"));
}

std::optional<double> NumeroOpcional(const QVariant& valor) {
    // Null stays distinct from a real zero.
    if (valor.isNull() || !valor.isValid()) return std::nullopt;
    return valor.toDouble();
}

QString Numero(double valor, int casas) {
    // With casas = 2 the mask becomes "#,##0.00"; with 0 it stays without a decimal part.
    QString mascara = QStringLiteral("#,##0");
    if (casas > 0) mascara += u'.' + QString(casas, u'0');
    return grid::formatFloat(mascara, valor);
}

} // namespace zepra::romaneios
