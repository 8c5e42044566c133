#pragma once
// Database1: the module's one database connection. It either adopts the host's open
// connection (never closing it) or, with no handle adopted, opens a connection of its own from
// the installation settings and runs its after-connect handler on it. It also keeps the
// connection parameters as NAME=VALUE lines, replaced at DBSync by the host's session rows.
#include "common/db/connection.h"
#include "common/db/dataset.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace zepra::host {

class TDatabase {
public:
    TDatabase() = default;
    TDatabase(const TDatabase&) = delete;
    TDatabase& operator=(const TDatabase&) = delete;
    /// Closes a connection of its own; an adopted one is only let go.
    ~TDatabase();

    QString DatabaseName = QStringLiteral("Data_Base");
    QString DriverName = QStringLiteral("POSTGRESQL");
    QString SessionName = QStringLiteral("Default");
    bool LoginPrompt = false;
    /// Connection parameters, one "NAME=VALUE" per line.
    QStringList Params;
    /// Runs right after a connection of its own was opened (never after an adoption).
    std::function<void()> AfterConnect;
    /// Installation settings file of an own connection; empty: the standard place.
    QString ArquivoConfiguracao;

    bool Connected() const noexcept { return conexao_.isOpen(); }
    /// The libpq handle in use (adopted or own), or null.
    PGconn* Handle() const noexcept { return conexao_.handle(); }
    bool HandleAdotado() const noexcept { return conexao_.isOpen() && !conexao_.ownsHandle(); }

    /// Adopts the host's open handle (no login, no ownership, no AfterConnect); null lets go
    /// of an adopted one. Throws when a connection of its own is open or the handle is not an
    /// open connection.
    void SetHandle(PGconn* handle);
    /// Opens a connection of its own when none is in use, then runs AfterConnect; a failing
    /// AfterConnect closes it again.
    void Open();
    /// Closes every attached dataset, then the connection.
    void Close();
    void CloseDataSets();

    /// Datasets closed together with the connection.
    void AnexaDataset(db::Dataset* dataset);
    void DesanexaDataset(db::Dataset* dataset);

    /// The connection every query of the module runs on; statements on it fail with
    /// "sem conexão com o banco de dados" while it is closed. Its address never changes.
    const db::Connection& Conexao() const noexcept { return conexao_; }

    /// Value of a parameter (the text after the first "="), names compared without case;
    /// empty when absent.
    QString ParamValue(const QString& nome) const;
    /// Replaces the parameter list with the lines of a text.
    void SetParamsText(const QString& texto);
    /// The parameter list as text, every line ended by CR LF.
    QString ParamsText() const;

private:
    db::Connection conexao_;
    std::vector<db::Dataset*> datasets_;
};

} // namespace zepra::host
