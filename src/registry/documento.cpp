/*
 * Validates a taxpayer number and a state by text rules alone. ValidaConsulta is the gate: it runs
 * ProblemaDocumento, then ProblemaUf, and turns the first problem found into a DocumentoInvalido.
 * The two checks return an empty string for a good value, so callers test for emptiness rather
 * than a flag.
 */
#include "documento.h"

#include <array>

namespace zepra::registry {
namespace {

// Check digit over the positions' values (a letter counts as its code minus 48, as the
// alphanumeric CNPJ defines; a digit is its own value).
QChar digitoVerificador(const QString& base, int pesoInicial, int pesoMaximo) {
    // The weight falls by one per position and, after 2, restarts at pesoMaximo. Twelve CNPJ
    // positions starting at 5 with maximum 9 get 5 4 3 2 9 8 7 6 5 4 3 2.
    int soma = 0, peso = pesoInicial;
    for (qsizetype i = 0; i < base.size(); ++i) {
        soma += (base.at(i).unicode() - '0') * peso;
        peso = peso == 2 ? pesoMaximo : peso - 1;
    }
    const int resto = soma % 11;
    // A remainder of 0 or 1 gives digit 0, since 11 minus it would not fit one digit. CPF base
    // 111444777 sums to 162, remainder 8, digit 3; with that 3 appended the second sum is 204,
    // remainder 6, digit 5.
    return QChar(u'0' + (resto < 2 ? 0 : 11 - resto));
}

// Needed because the check digits alone let such numbers through: 111.111.111-11 satisfies both
// CPF sums.
bool umSoDigito(const QString& d) {
    for (QChar c : d)
        if (c != d.front()) return false;
    return true;
}

} // namespace

QString ProblemaDocumento(const QString& documento) {
    const QString t = documento.trimmed();
    if (t.isEmpty()) return QStringLiteral("CNPJ/CPF não informado.");
    QString d;
    // Separators are dropped wherever they stand, so their layout is not checked. Lower-case
    // letters are refused, not converted.
    for (QChar c : t) {
        if (c == u'.' || c == u'/' || c == u'-') continue;
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return QStringLiteral("CNPJ/CPF com caracteres que não são dígitos nem separadores.");
        d += c;
    }
    // Half-open range. Comparing with 'A' is enough because only digits and capitals reached d.
    auto letraEm = [&d](qsizetype de, qsizetype ate) {
        for (qsizetype i = de; i < ate && i < d.size(); ++i)
            if (d.at(i) >= u'A') return true;
        return false;
    };
    if (d.size() == 14) {
        if (letraEm(12, 14)) return QStringLiteral("CNPJ com letras nos dígitos verificadores.");
        if (umSoDigito(d)) return QStringLiteral("CNPJ/CPF com um só dígito repetido.");
        const QString base = d.left(12);
        const QChar dv1 = digitoVerificador(base, 5, 9);
        // The second digit covers the first one too, hence thirteen positions and a starting
        // weight of 6.
        const QChar dv2 = digitoVerificador(base + dv1, 6, 9);
        if (d.at(12) != dv1 || d.at(13) != dv2) return QStringLiteral("CNPJ com dígitos verificadores inválidos.");
        return {};
    }
    if (d.size() == 11) {
        if (letraEm(0, 11)) return QStringLiteral("CPF com letras.");
        if (umSoDigito(d)) return QStringLiteral("CNPJ/CPF com um só dígito repetido.");
        const QString base = d.left(9);
        // Nine positions from weight 10 end exactly at 2, so the restart never comes into play for
        // a CPF.
        const QChar dv1 = digitoVerificador(base, 10, 10);
        const QChar dv2 = digitoVerificador(base + dv1, 11, 11);
        if (d.at(9) != dv1 || d.at(10) != dv2) return QStringLiteral("CPF com dígitos verificadores inválidos.");
        return {};
    }
    return QStringLiteral("CNPJ/CPF deve ter 14 posições (CNPJ) ou 11 dígitos (CPF).");
}

QString NormalizaUf(const QString& uf) { return uf.trimmed().toUpper(); }

QString ProblemaUf(const QString& uf) {
    static const std::array<const char16_t*, 27> ufs = {
        u"AC", u"AL", u"AP", u"AM", u"BA", u"CE", u"DF", u"ES", u"GO", u"MA", u"MT", u"MS", u"MG", u"PA",
        u"PB", u"PR", u"PE", u"PI", u"RJ", u"RN", u"RS", u"RO", u"RR", u"SC", u"SP", u"SE", u"TO"};
    const QString u = NormalizaUf(uf);
    if (u.isEmpty()) return QStringLiteral("UF não informada.");
    for (const char16_t* sigla : ufs)
        if (u == QStringView(sigla)) return {};
    return QStringLiteral("UF inválida: deve ser a sigla de um dos 26 estados ou do Distrito Federal.");
}

void ValidaConsulta(const QString& documento, const QString& uf) {
    QString problema = ProblemaDocumento(documento);
    if (problema.isEmpty()) problema = ProblemaUf(uf);
    if (!problema.isEmpty())
        throw DocumentoInvalido(("Consulta à SEFAZ não enviada: " + problema).toStdString());
}

} // namespace zepra::registry
