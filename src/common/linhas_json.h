#pragma once
// A JSON array of flat objects written straight into text, for the lists handed to the
// database as one jsonb parameter: building a QJsonObject per row and serialising the
// document cost more than the statement itself on a big remittance.
#include <QLatin1StringView>
#include <QString>

namespace zepra {

class LinhasJson {
public:
    /// Starts the next object of the array.
    LinhasJson& linha();
    LinhasJson& numero(QLatin1StringView nome, qlonglong valor);
    LinhasJson& texto(QLatin1StringView nome, const QString& valor);

    qsizetype linhas() const noexcept { return linhas_; }
    bool vazia() const noexcept { return linhas_ == 0; }
    /// The array ("[]" when no object was started).
    QString json() const;

private:
    void chave(QLatin1StringView nome);

    QString texto_;
    qsizetype linhas_ = 0;
    bool primeiroCampo_ = true;
};

} // namespace zepra
