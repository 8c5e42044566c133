#pragma once
// How remittance files reach the routing system's folder: each is written under a temporary
// name in that folder (its final name + ".parcial", which no routing system reads) and
// renamed to its final name only when complete — at once, or, inside a generation, after the
// orders were recorded as sent. A writer that fails leaves its lines under the temporary name.
#include "common/grid/format_settings.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace zepra::remessa {

/// The ending of a file being written and of the lines a failed writer kept.
extern const QString SufixoParcial;  // ".parcial"

/// A complete file under its temporary name, waiting for its final one.
struct ArquivoPendente {
    QString temporario;
    QString final;
    /// The final name may replace an existing file (names stamped to the second, and a
    /// workbook the user agreed to overwrite); a dated name never does.
    bool substitui = false;
};

/// A temporary file created for a final name; `fd` is open for writing.
struct NomeReservado {
    QString final;
    QString temporario;
    int fd = -1;
};

/// Claims the dated name of a writer: the first of pasta/base-D.txt, base-D_1.txt, … (D the
/// date in the short date format with '/' turned into '-') that does not exist and whose
/// temporary this call creates exclusively — two writers, in this process or another, never
/// get the same name. Throws std::runtime_error naming the folder when it cannot create.
NomeReservado ReservaNomeDatado(const QString& pasta, const QString& base, const QDate& data,
                                const grid::FormatSettings& formato);

/// A temporary beside `final` (final + ".parcial", or final + "-N.parcial" when that one is
/// taken), created exclusively. Throws std::runtime_error when it cannot.
NomeReservado ReservaTemporario(const QString& final);

/// Renames the temporary to its final name (over an existing file only when `substitui`) and
/// syncs the folder. Throws std::runtime_error with the reason; the temporary then stays.
void Publica(const ArquivoPendente& arquivo);

/// Why a file kept its temporary name.
struct FalhaPublicacao {
    ArquivoPendente arquivo;
    QString motivo;
};

/// The complete files of one generation, renamed together once the orders are recorded.
/// Unless published or kept, they are removed when the set ends (nothing was recorded).
class ConjuntoArquivos {
public:
    ConjuntoArquivos() = default;
    ~ConjuntoArquivos();
    ConjuntoArquivos(const ConjuntoArquivos&) = delete;
    ConjuntoArquivos& operator=(const ConjuntoArquivos&) = delete;

    /// A complete file to be renamed with the others.
    void adiciona(ArquivoPendente arquivo);
    /// Renames every file in the order added; a file that cannot be renamed keeps its
    /// temporary name and is reported, the others go on. The set is empty afterwards.
    std::vector<FalhaPublicacao> publica();
    /// Removes the temporaries (the generation stopped before recording anything).
    void descarta() noexcept;
    /// Leaves the temporaries where they are and forgets them (their fate is unknown: the
    /// user is told their names).
    std::vector<ArquivoPendente> mantem();

    const std::vector<ArquivoPendente>& arquivos() const noexcept { return arquivos_; }
    bool vazio() const noexcept { return arquivos_.empty(); }

    /// The day every dated name of the set carries, read once: a generation that runs past
    /// midnight still names its files alike.
    void defineData(const QDate& data) { data_ = data; }
    const std::optional<QDate>& data() const noexcept { return data_; }

private:
    std::vector<ArquivoPendente> arquivos_;
    std::optional<QDate> data_;
};

} // namespace zepra::remessa
