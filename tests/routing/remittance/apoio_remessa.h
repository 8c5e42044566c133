#pragma once
// Helpers of the remittance tests: the fixture, the hand-written expected files and a byte
// comparison that names the first differing line and column.
#include "common/db/connection.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <vector>

namespace zepra::remessa::teste {

/// Folder of these tests' sources (fixture and expected files).
QString PastaTestes();
/// An expected file, as bytes.
QByteArray Esperado(const QString& nome);
/// A file's bytes; empty when it cannot be read.
QByteArray LeArquivo(const QString& caminho);
/// Writes bytes to a file (creating it).
void GravaArquivo(const QString& caminho, const QByteArray& bytes);
/// Loads dados/fixture.sql (companies 70/71, clients 7001-7006, orders 700001-700011, …).
void CarregaFixture(const db::Connection& conn);
/// Fills CLAUSULA_IN list `chave` with the numbers.
void Lista(const db::Connection& conn, int chave, const std::vector<long long>& numeros);

/// Equal bytes; otherwise the first differing line and column with both lines.
::testing::AssertionResult MesmosBytes(const QByteArray& esperado, const QByteArray& obtido);

} // namespace zepra::remessa::teste
