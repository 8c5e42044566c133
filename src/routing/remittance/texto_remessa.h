#pragma once
// Text helpers of the remittance files: field formatting, the accent normaliser, padding,
// the workstation's ANSI code page and the file naming rules shared by every writer.
#include "common/db/connection.h"
#include "common/grid/format_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <memory>

namespace zepra::remessa {

/// Field type of FormataCampo: alphanumeric (spaces appended) or numeric (zeros prepended).
enum class TipoCampo { A, N };

/// A fixed-width field: blanks and control characters trimmed at both ends, padded to the
/// width (type A appends spaces, type N prepends '0'), then, with `corta`, cut to its first
/// `largura` characters (a longer number loses its end). A text of blanks as type N becomes
/// `largura` zeros.
QString FormataCampo(const QString& texto, TipoCampo tipo, int largura, bool corta = true);

/// Replaces the accented letters of the remittance table (á -> a, Ç -> C, ñ -> n …); with
/// `apaga` also deletes the 48 symbols of the table (< > ! @ # $ % ¨ & * ( ) _ + = { } [ ] ? ;
/// : , | " ~ ^ ´ ` æ Æ ø £ Ø ƒ ª º ¿ ® ½ ¼ ß µ þ ý Ý). Other accents (ê, Ê, î, û…), digits,
/// blanks, '.', '-', '/' and the apostrophe stay.
QString RemoveAcentos(const QString& texto, bool apaga);

/// A text of n spaces.
QString Espacos(int n);
/// Every occurrence of one character replaced by another.
QString TrocaCaractere(const QString& texto, QChar antigo, QChar novo);

/// Prepends `preenchimento` until the text has at least `largura` characters, then keeps the
/// first `largura` characters (so a longer text is cut too).
QString PreencheEsquerda(const QString& texto, int largura, const QString& preenchimento);
/// Appends `preenchimento` until the text has at least `largura` characters, then keeps the
/// first `largura` characters.
QString PreencheDireita(const QString& texto, int largura, const QString& preenchimento);

/// A field value as the ERP shows it in text (null -> empty, numbers in the workstation's
/// format without a mask, dates in its short date format, date-times with the long time
/// unless it is midnight).
QString TextoDoCampo(const QVariant& valor, const grid::FormatSettings& formato);
/// A field value as a number (null or non-numeric text -> 0).
double NumeroDoCampo(const QVariant& valor);

/// Text to Windows-1252 (the workstation's ANSI code page) through iconv; a character the
/// code page cannot hold becomes '?'.
class CodificadorWindows1252 {
public:
    CodificadorWindows1252();
    ~CodificadorWindows1252();
    CodificadorWindows1252(const CodificadorWindows1252&) = delete;
    CodificadorWindows1252& operator=(const CodificadorWindows1252&) = delete;

    /// The bytes of the text in Windows-1252.
    QByteArray codifica(const QString& texto);
    /// Appends the bytes of the text to `saida`.
    void acrescenta(const QString& texto, QByteArray& saida);

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

class ConjuntoArquivos;

/// One text file of a remittance: Windows-1252, CR LF after every line. It is written under
/// a temporary name in its folder (final name + ".parcial") and takes its final name only when
/// complete (conclui); what was written stays under the temporary name when the writing stops
/// half-way. Errors are std::runtime_error with a Portuguese text naming the file.
class ArquivoTextoRemessa {
public:
    ArquivoTextoRemessa() = default;
    ~ArquivoTextoRemessa();
    ArquivoTextoRemessa(const ArquivoTextoRemessa&) = delete;
    ArquivoTextoRemessa& operator=(const ArquivoTextoRemessa&) = delete;

    /// Claims the writer's dated name in the folder (which must exist), see ReservaNomeDatado:
    /// never an existing file, never the name another writer is writing.
    void criaDatado(const QString& pasta, const QString& base, const QDate& data,
                    const grid::FormatSettings& formato);
    /// A file whose final name may replace an existing file of that name when it is complete
    /// (the stamped names of the Roteirizador files); the folder must exist.
    void criaSubstituindo(const QString& caminho);
    /// Appends text to the current line.
    void escreve(const QString& texto);
    /// Ends the current line (CR LF).
    void terminaLinha();
    /// Writes what is buffered, syncs it to the disk and closes; the file keeps its temporary
    /// name. Throws when the data cannot be written.
    void fecha();
    /// fecha(), then the final name: at once without a set, or with the set's publication.
    void conclui(ConjuntoArquivos* conjunto);
    /// Closes after a failure, keeping what could be written under the temporary name, and
    /// returns that name (empty when nothing was written: the empty file is removed). A file
    /// already handed to a set or published is left alone. Never throws.
    QString abandona() noexcept;
    bool aberto() const noexcept { return fd_ >= 0; }
    /// The final name.
    const QString& caminho() const noexcept { return caminho_; }
    /// The name the file has until it is complete.
    const QString& temporario() const noexcept { return temporario_; }

private:
    int fd_ = -1;
    QString caminho_;
    QString temporario_;
    bool substitui_ = false;
    bool concluido_ = false;
    bool abandonado_ = false;
    QString parcial_;
    long long gravados_ = 0;
    QByteArray buffer_;
    CodificadorWindows1252 codificador_;

    void inicia(const QString& caminho, const QString& temporario, int fd, bool substitui);
    void descarrega();
};

/// Creates a folder and its missing parents; throws std::runtime_error when it cannot.
void CriaPasta(const QString& pasta);

/// The dated name of a writer's file: pasta + "/" + base + "-" + D + ".txt", D being the date
/// in the workstation's short date format with '/' turned into '-' (dd-mm-yyyy); when that
/// file exists (or is being written: its ".parcial" exists), the first of base-D_1.txt,
/// base-D_2.txt … that does not. Only a look: writers claim theirs with criaDatado.
QString NomeArquivoDatado(const QString& pasta, const QString& base, const QDate& data,
                          const grid::FormatSettings& formato);

/// The stamp of GeraArquivoRemessa's names: the date and time in the workstation's short date
/// and long time formats (the time left out at midnight), '/' and ':' removed, blanks turned
/// into '_' (13/12/2026 23:15:07 -> 13122026_231507).
QString CarimboDataHora(const QDateTime& dataHora, const grid::FormatSettings& formato);

} // namespace zepra::remessa
