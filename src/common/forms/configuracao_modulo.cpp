#include "configuracao_modulo.h"

namespace zepra::forms {

QString PadraoQt(const QString& padraoErp, bool data) {
    QString out;
    out.reserve(padraoErp.size());
    for (QChar c : padraoErp) {
        switch (c.toLower().unicode()) {
        case 'm': out += data ? QLatin1Char('M') : QLatin1Char('m'); break;  // month in a date
        case 'n': out += QLatin1Char('m'); break;                            // minutes
        case 'h': out += QLatin1Char('H'); break;                            // 24-hour clock
        case 'd': case 'y': case 's': case 'z': out += c.toLower(); break;
        default: out += c;
        }
    }
    return out;
}

QString ConfiguracaoRegional::padraoDataQt() const { return PadraoQt(ShortDateFormat, true); }

QString ConfiguracaoRegional::padraoHoraQt() const { return PadraoQt(LongTimeFormat, false); }

QString ConfiguracaoRegional::DateToStr(const QDate& data) const {
    return data.isValid() ? data.toString(padraoDataQt()) : QString();
}

QString ConfiguracaoRegional::DateTimeToStr(const QDateTime& dataHora) const {
    if (!dataHora.isValid()) return {};
    if (dataHora.time() == QTime(0, 0)) return DateToStr(dataHora.date());
    return DateToStr(dataHora.date()) + QLatin1Char(' ') + dataHora.time().toString(padraoHoraQt());
}

ConfiguracaoRegional& FormatoModulo() {
    static ConfiguracaoRegional configuracao;
    return configuracao;
}

} // namespace zepra::forms
