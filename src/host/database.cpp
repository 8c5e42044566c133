/*
 * Switches one connection object between two modes, adopted from the host or opened here, with
 * ownsHandle() telling them apart. Both paths assign into conexao_ itself, so references handed
 * out by Conexao() stay good across a switch. Datasets are kept as bare pointers, so each must be
 * detached before it is destroyed.
 */
#include "database.h"

#include "common/db/error.h"
#include "common/forms/configuracao_instalacao.h"

#include <QRegularExpression>

#include <algorithm>

namespace zepra::host {

TDatabase::~TDatabase() { conexao_.close(); }

void TDatabase::SetHandle(PGconn* handle) {
    // Only an open connection of its own blocks the call, even for a null handle; an adopted
    // handle can be replaced directly.
    if (conexao_.isOpen() && conexao_.ownsHandle())
        throw db::UsageError("Database1 tem uma conexão própria aberta; feche-a antes de adotar outra");
    if (!handle) {
        conexao_.close();  // adopted: only forgotten
        return;
    }
    conexao_ = db::Connection::adopt(handle);
}

void TDatabase::Open() {
    if (conexao_.isOpen()) return;
    const QString arquivo =
        ArquivoConfiguracao.isEmpty() ? forms::CaminhoConfiguracaoInstalacao() : ArquivoConfiguracao;
    conexao_ = db::Connection::open(forms::ConninfoInstalacao(arquivo));
    if (AfterConnect) {
        try {
            AfterConnect();
        } catch (...) {
            conexao_.close();
            throw;
        }
    }
}

void TDatabase::Close() {
    CloseDataSets();
    conexao_.close();
}

void TDatabase::CloseDataSets() {
    // Closed datasets stay attached. close() must not attach or detach any, since changing the
    // vector would invalidate this loop.
    for (db::Dataset* d : datasets_) d->close();
}

void TDatabase::AnexaDataset(db::Dataset* dataset) {
    if (dataset && std::find(datasets_.begin(), datasets_.end(), dataset) == datasets_.end())
        datasets_.push_back(dataset);
}

void TDatabase::DesanexaDataset(db::Dataset* dataset) {
    datasets_.erase(std::remove(datasets_.begin(), datasets_.end(), dataset), datasets_.end());
}

QString TDatabase::ParamValue(const QString& nome) const {
    for (const QString& linha : Params) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        // The first matching line wins: with "X=1" before "x=2", asking for "x" gives "1".
        if (linha.left(igual).compare(nome, Qt::CaseInsensitive) == 0) return linha.mid(igual + 1);
    }
    return {};
}

void TDatabase::SetParamsText(const QString& texto) {
    // CR LF is tried first so that it counts as one break; otherwise "A\r\nB" would gain an empty
    // line in the middle.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\n|\r"));
    Params = texto.split(quebra);
    // a text ending in a line break has no empty last line
    if (!Params.isEmpty() && Params.back().isEmpty()) Params.removeLast();
}

QString TDatabase::ParamsText() const {
    QString texto;
    for (const QString& l : Params) texto += l + QLatin1String("\r\n");
    return texto;
}

} // namespace zepra::host
