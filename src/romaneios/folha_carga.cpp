/*
 * Lays out a manifest as an A4 load sheet in PDF and saves it. Montagem turns the data into blocks
 * whose heights are measured beforehand: a heading, one block per stop and the totals.
 * EscreveFolhaCarga then shares the blocks out among pages and only afterwards draws them, which
 * lets the footer state the page total. Measuring and drawing must use the same device, fonts and
 * widths, or text would be clipped or overlap. GravaFolhaCarga puts the database read, the
 * server's clock and the file write around this, and leaves the file for last.
 */
#include "folha_carga.h"

#include "gravacao_arquivo.h"

#include "common/u_zepra.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <vector>

namespace zepra::romaneios {
namespace {

// Dots per inch. The writer, mm() and the page rectangle share it, so all layout lengths are in
// the same unit.
constexpr int kResolucao = 300;
constexpr double kMargemMm = 14;

// Millimetres to dots: 25.4 mm gives 300, and the 14 mm margin about 165.
double mm(double v) { return v * kResolucao / 25.4; }

QFont fonte(double pontos, bool negrito = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    // no ligatures: the text read back from the PDF ("fiscais") is the text written
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

QString dataHora(const QDateTime& d, bool comHora = true) {
    if (!d.isValid()) return QStringLiteral("não informada");
    // Midnight is treated as a date without a time, so 00:00 is not printed even when comHora is
    // true.
    return d.toString(comHora && d.time() != QTime(0, 0) ? QStringLiteral("dd/MM/yyyy HH:mm")
                                                         : QStringLiteral("dd/MM/yyyy"));
}

QString capacidadeVeiculo(const CargaRomaneio& c) {
    QStringList l;
    if (c.capacidadeKg) l << Numero(*c.capacidadeKg) + QStringLiteral(" kg");
    if (c.capacidadeM3) l << Numero(*c.capacidadeM3, 3) + QStringLiteral(" m³");
    return l.isEmpty() ? QStringLiteral("capacidade não cadastrada") : QStringLiteral("capacidade ") + l.join(QStringLiteral(" / "));
}

/// A piece of the sheet that is never split across pages.
struct Bloco {
    // In dots, spacing included. The pagination trusts this figure, so it has to match what
    // desenha really uses.
    double altura = 0;
    std::function<void(QPainter&, const QRectF&)> desenha;
};

/// Text drawn in a column of the given width, wrapped; returns the height it takes.
double alturaTexto(const QFont& f, QPaintDevice* dispositivo, double largura, const QString& texto) {
    const QFontMetricsF m(f, dispositivo);
    // The 1e6 height is just a bound too large to reach, leaving the width as the only limit on
    // wrapping.
    return m.boundingRect(QRectF(0, 0, largura, 1e6), Qt::TextWordWrap | Qt::AlignLeft, texto).height();
}

// Builds the blocks without painting anything. The drawing functions capture copies of their
// texts, fonts and heights, not this object, so the blocks stay usable after it is gone.
class Montagem {
public:
    Montagem(const DadosRomaneio& d, QPaintDevice* dispositivo, double largura)
        : d_(d), disp_(dispositivo), largura_(largura) {}

    std::vector<Bloco> Blocos() {
        std::vector<Bloco> out;
        out.push_back(Cabecalho());
        for (const auto& s : d_.paradas) out.push_back(Parada(s));
        if (d_.paradas.empty()) out.push_back(Linhas({QStringLiteral("O romaneio não tem pedidos.")}, fonte(9)));
        out.push_back(Totais());
        return out;
    }

private:
    // Borrowed, like the device below: both must outlive the calls that build the blocks.
    const DadosRomaneio& d_;
    QPaintDevice* disp_;
    double largura_;

    /// Lines of one font, each wrapped to the width, one under the other.
    Bloco Linhas(const QStringList& linhas, const QFont& f, double espacoDepois = 0) {
        Bloco b;
        std::vector<double> alturas;
        for (const QString& l : linhas) alturas.push_back(alturaTexto(f, disp_, largura_, l));
        for (double a : alturas) b.altura += a;
        b.altura += espacoDepois;
        // Reuses the measured heights to step down the lines. The rectangle passed in must be as
        // wide as largura_, or the text would wrap differently from how it was measured.
        b.desenha = [linhas, f, alturas](QPainter& p, const QRectF& r) {
            p.setFont(f);
            double y = r.top();
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                p.drawText(QRectF(r.left(), y, r.width(), alturas[static_cast<size_t>(i)]),
                           Qt::TextWordWrap | Qt::AlignLeft, linhas[i]);
                y += alturas[static_cast<size_t>(i)];
            }
        };
        return b;
    }

    Bloco Cabecalho() {
        const QFont titulo = fonte(16, true), normal = fonte(9), pequeno = fonte(8);
        // One letter is enough to measure the title because it is drawn on a single line, without
        // wrapping.
        const double hTitulo = alturaTexto(titulo, disp_, largura_, QStringLiteral("R"));
        QStringList linhas;
        linhas << d_.razaoSocialEmpresa +
                      (d_.cnpjEmpresa.isEmpty() ? QString() : QStringLiteral(" - CNPJ ") + d_.cnpjEmpresa) +
                      (d_.cidadeEmpresa.isEmpty() ? QString() : QStringLiteral(" - ") + d_.cidadeEmpresa);
        QString saida = dataHora(d_.dataSaida, d_.horaSaida.isEmpty());
        // A departure hour kept as text replaces the time part of the date. With an hour but no
        // valid date, the "não informada" from the line above stands.
        if (!d_.horaSaida.isEmpty() && d_.dataSaida.isValid())
            saida = d_.dataSaida.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + d_.horaSaida;
        linhas << QStringLiteral("Data do romaneio: %1    Saída: %2").arg(dataHora(d_.data), saida);
        QString veiculo = d_.placa.isEmpty() ? QStringLiteral("não informado") : d_.placa;
        QStringList tipo;
        if (!d_.tipoVeiculo.isEmpty()) tipo << d_.tipoVeiculo;
        if (!d_.modeloVeiculo.isEmpty()) tipo << d_.modeloVeiculo;
        if (!tipo.isEmpty()) veiculo += QStringLiteral(" - ") + tipo.join(QStringLiteral(", "));
        veiculo += QStringLiteral(" - ") + capacidadeVeiculo(d_.carga);
        linhas << QStringLiteral("Veículo: ") + veiculo;
        linhas << QStringLiteral("Motorista: ") +
                      (d_.motorista.isEmpty() ? QStringLiteral("não informado no romaneio") : d_.motorista);
        linhas << QStringLiteral("Distância: %1    Pedágio: %2    Paradas: %3    Pedidos: %4")
                      .arg(d_.km ? Numero(*d_.km, 1) + QStringLiteral(" km") : QStringLiteral("não informada"),
                           d_.pedagio ? QStringLiteral("R$ ") + Numero(*d_.pedagio) : QStringLiteral("não informado"))
                      .arg(d_.paradas.size())
                      .arg(d_.carga.pedidos);
        Bloco corpo = Linhas(linhas, normal);
        Bloco nota = Linhas({d_.TextoCriterio()}, pequeno);
        Bloco b;
        // The last 4 mm are 2 mm down to the closing rule and 2 mm of air under it; a change to
        // the steps in the drawing function must be repeated here.
        b.altura = hTitulo + mm(2) + corpo.altura + mm(1.5) + nota.altura + mm(4);
        const QString textoTitulo = QStringLiteral("Romaneio de Carga nº %1").arg(d_.romaneio);
        b.desenha = [=](QPainter& p, const QRectF& r) {
            p.setFont(titulo);
            p.drawText(QRectF(r.left(), r.top(), r.width(), hTitulo), Qt::AlignLeft, textoTitulo);
            double y = r.top() + hTitulo + mm(2);
            corpo.desenha(p, QRectF(r.left(), y, r.width(), corpo.altura));
            y += corpo.altura + mm(1.5);
            // Save and restore confine the grey pen to the note; otherwise the rule below and the
            // blocks that follow would inherit it.
            p.save();
            p.setPen(QColor(80, 80, 80));
            nota.desenha(p, QRectF(r.left(), y, r.width(), nota.altura));
            p.restore();
            y += nota.altura + mm(2);
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        };
        return b;
    }

    Bloco Parada(const ParadaRomaneio& s) {
        const QFont nome = fonte(10, true), normal = fonte(8.5), pequeno = fonte(7.5);
        const double colunaNumeros = mm(52);
        // On the 182 mm between the margins this leaves 127 mm of text: 182 less the 52 mm number
        // column and a 3 mm gap.
        const double larguraTexto = largura_ - colunaNumeros - mm(3);
        const QString titulo = QStringLiteral("%1. %2").arg(s.numero).arg(s.cliente) +
                               (s.fantasia.isEmpty() || s.fantasia == s.cliente ? QString()
                                                                               : QStringLiteral(" (%1)").arg(s.fantasia));
        QStringList linhas;
        linhas << s.EnderecoCompleto();
        linhas << QStringLiteral("Pedidos: ") + s.NumerosPedidos().join(QStringLiteral(", "));
        const QStringList notas = s.Notas();
        linhas << QStringLiteral("Notas fiscais: ") +
                      (notas.isEmpty() ? QStringLiteral("não emitidas") : notas.join(QStringLiteral(", ")));
        const QStringList numeros = {QStringLiteral("Peso bruto: %1 kg").arg(Numero(s.pesoBruto)),
                                     QStringLiteral("Volumes: %1").arg(Numero(s.volumes, 0)),
                                     QStringLiteral("Valor: R$ %1").arg(Numero(s.valor))};
        const double hNome = alturaTexto(nome, disp_, larguraTexto, titulo);
        double hLinhas = 0;
        std::vector<double> alturas;
        for (const QString& l : linhas) {
            alturas.push_back(alturaTexto(normal, disp_, larguraTexto, l));
            hLinhas += alturas.back();
        }
        const double hNumero = alturaTexto(normal, disp_, colunaNumeros, QStringLiteral("0"));
        const double hLinhaPequena = alturaTexto(pequeno, disp_, largura_, QStringLiteral("R"));
        const double hAssinatura = hLinhaPequena + mm(4.5);
        Bloco b;
        // The text and the three figures stand side by side, so the taller column sets the height,
        // and the signature line goes under both.
        b.altura = std::max(hNome + hLinhas, hNumero * 3) + hAssinatura + mm(3);
        b.desenha = [=](QPainter& p, const QRectF& r) {
            p.setFont(nome);
            p.drawText(QRectF(r.left(), r.top(), larguraTexto, hNome), Qt::TextWordWrap | Qt::AlignLeft, titulo);
            p.setFont(normal);
            double y = r.top() + hNome;
            for (qsizetype i = 0; i < linhas.size(); ++i) {
                const double a = alturas[static_cast<size_t>(i)];
                p.drawText(QRectF(r.left(), y, larguraTexto, a), Qt::TextWordWrap | Qt::AlignLeft, linhas[i]);
                y += a;
            }
            double yn = r.top();
            for (const QString& n : numeros) {
                p.drawText(QRectF(r.right() - colunaNumeros, yn, colunaNumeros, hNumero), Qt::AlignRight, n);
                yn += hNumero;
            }
            // Starts below whichever column ended lower, with 4.5 mm of blank space to write in;
            // hAssinatura already counts that space.
            y = std::max(y, yn) + mm(4.5);
            p.setFont(pequeno);
            const QString assinatura = QStringLiteral(
                "Recebido por: _______________________________   Documento: ______________   "
                "Data/hora: ____/____/________  ____:____");
            p.drawText(QRectF(r.left(), y, r.width(), hLinhaPequena), Qt::AlignLeft, assinatura);
            p.save();
            p.setPen(QPen(QColor(170, 170, 170), mm(0.15)));
            // The separator falls inside the block's final 3 mm, 1.8 mm below the signature line
            // and 1.2 mm above the next block.
            const double base = r.bottom() - mm(1.2);
            p.drawLine(QPointF(r.left(), base), QPointF(r.right(), base));
            p.restore();
        };
        return b;
    }

    Bloco Totais() {
        const CargaRomaneio& c = d_.carga;
        QStringList linhas;
        linhas << QStringLiteral("Totais do romaneio: %1 paradas, %2 pedidos")
                      .arg(d_.paradas.size())
                      .arg(c.pedidos);
        linhas << QStringLiteral("Peso bruto: %1 kg    Peso líquido: %2 kg    Volumes: %3    Valor: R$ %4")
                      .arg(Numero(c.pesoBruto), Numero(c.pesoLiquido), Numero(c.volumes, 0), Numero(c.valor));
        QString cubagem = c.cubagem ? Numero(*c.cubagem, 3) + QStringLiteral(" m³") : QStringLiteral("não informada pelos produtos");
        // The sum covers only items whose product gives a volume, so the count of the others warns
        // that the figure is partial.
        if (c.cubagem && c.itensSemCubagem > 0)
            cubagem += QStringLiteral(" (%1 itens sem cubagem no cadastro)").arg(c.itensSemCubagem);
        linhas << QStringLiteral("Cubagem: ") + cubagem;
        QStringList uso;
        // A use exists only when its capacity does, which is what allows the capacity to be
        // dereferenced here. A gross weight of 515.65 kg on 450 kg gives 114.6 %.
        if (const auto u = c.usoPeso())
            uso << QStringLiteral("%1 % do peso (%2 kg de %3 kg)")
                       .arg(Numero(*u, 1), Numero(c.pesoBruto), Numero(*c.capacidadeKg));
        if (const auto u = c.usoCubagem())
            uso << QStringLiteral("%1 % da cubagem (%2 m³ de %3 m³)")
                       .arg(Numero(*u, 1), Numero(*c.cubagem, 3), Numero(*c.capacidadeM3, 3));
        // Judged by the threshold read along with the load, the same one the amber text quotes.
        // With 95, a use of 97 % is amber and 114.6 % is red.
        const NivelCapacidade nivel = c.nivel(d_.limiarAlerta);
        QString textoUso = uso.isEmpty() ? QStringLiteral("Uso da capacidade: o veículo não tem capacidade cadastrada.")
                                         : QStringLiteral("Uso da capacidade: ") + uso.join(QStringLiteral("; ")) + u'.';
        Bloco corpo = Linhas(linhas, fonte(9.5, true));
        const QFont fUso = fonte(10, true);
        const double hUso = alturaTexto(fUso, disp_, largura_, textoUso);
        QString alerta;
        if (nivel == NivelCapacidade::Excedida) alerta = QStringLiteral("ATENÇÃO: CARGA ACIMA DA CAPACIDADE DO VEÍCULO.");
        if (nivel == NivelCapacidade::Alerta)
            alerta = QStringLiteral("Atenção: carga acima de %1 % da capacidade do veículo.").arg(Numero(d_.limiarAlerta, 0));
        // Without an alert the height is 0, so the block reserves no empty line for it.
        const double hAlerta = alerta.isEmpty() ? 0 : alturaTexto(fUso, disp_, largura_, alerta);
        Bloco b;
        b.altura = mm(3) + corpo.altura + mm(1) + hUso + hAlerta + mm(2);
        b.desenha = [=](QPainter& p, const QRectF& r) {
            p.drawLine(QPointF(r.left(), r.top() + mm(1)), QPointF(r.right(), r.top() + mm(1)));
            double y = r.top() + mm(3);
            corpo.desenha(p, QRectF(r.left(), y, r.width(), corpo.altura));
            y += corpo.altura + mm(1);
            p.setFont(fUso);
            p.drawText(QRectF(r.left(), y, r.width(), hUso), Qt::TextWordWrap | Qt::AlignLeft, textoUso);
            y += hUso;
            if (!alerta.isEmpty()) {
                p.save();
                p.setPen(nivel == NivelCapacidade::Excedida ? QColor(200, 0, 0) : QColor(190, 110, 0));
                p.drawText(QRectF(r.left(), y, r.width(), hAlerta), Qt::TextWordWrap | Qt::AlignLeft, alerta);
                p.restore();
            }
        };
        return b;
    }
};

} // namespace

// Returns the number of pages, or 0 when painting could not start. The print time comes from the
// caller, so this function needs no database.
int EscreveFolhaCarga(const DadosRomaneio& d, const QDateTime& impressoEm, QIODevice& destino) {
    QPdfWriter pdf(&destino);
    pdf.setResolution(kResolucao);
    pdf.setTitle(QStringLiteral("Romaneio de Carga %1").arg(d.romaneio));
    pdf.setCreator(QStringLiteral("Integração Roteirização"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                  QMarginsF(kMargemMm, kMargemMm, kMargemMm, kMargemMm), QPageLayout::Millimeter));
    // The paint rectangle begins at the margins, while the painter's origin is already inside
    // them; moving it to 0,0 avoids applying the margins twice.
    const QRectF pagina = QRectF(pdf.pageLayout().paintRectPixels(kResolucao)).translated(
        -pdf.pageLayout().paintRectPixels(kResolucao).topLeft());

    const QFont rodape = fonte(7.5);
    // The extra 3 mm is the gap between the last block and the footer text, taken off again when
    // the footer is placed.
    const double hRodape = alturaTexto(rodape, &pdf, pagina.width(), QStringLiteral("R")) + mm(3);
    const QFont continua = fonte(8.5, true);
    const double hContinua = alturaTexto(continua, &pdf, pagina.width(), QStringLiteral("R")) + mm(3);

    Montagem montagem(d, &pdf, pagina.width());
    const std::vector<Bloco> blocos = montagem.Blocos();

    // pages first, so that every page can say how many there are
    std::vector<std::vector<size_t>> paginas(1);
    double y = 0;
    for (size_t i = 0; i < blocos.size(); ++i) {
        // Pages after the first lose the height of the continuation title as well.
        const double util = pagina.height() - hRodape - (paginas.size() > 1 ? hContinua : 0);
        // With 1000 dots usable and 900 taken, a block of 150 would reach 1050, so it opens a new
        // page and y restarts from there; one of 100 fits exactly. The y > 0 test stops an
        // oversized heading from leaving the first page blank.
        if (y > 0 && y + blocos[i].altura > util) {
            paginas.emplace_back();
            y = 0;
        }
        paginas.back().push_back(i);
        y += blocos[i].altura;
    }

    QPainter p;
    if (!p.begin(&pdf)) return 0;
    const int total = static_cast<int>(paginas.size());
    for (int n = 0; n < total; ++n) {
        // The writer opens with its first page ready, so a new one is requested only from the
        // second on.
        if (n > 0) pdf.newPage();
        double topo = 0;
        if (n > 0) {
            p.setFont(continua);
            p.drawText(QRectF(0, 0, pagina.width(), hContinua), Qt::AlignLeft,
                       QStringLiteral("Romaneio de Carga nº %1%2 (continuação)")
                           .arg(d.romaneio)
                           .arg(d.placa.isEmpty() ? QString() : QStringLiteral(" - ") + d.placa));
            topo = hContinua;
        }
        for (size_t i : paginas[static_cast<size_t>(n)]) {
            // Each block receives the full page width, the same width Montagem measured with.
            blocos[i].desenha(p, QRectF(0, topo, pagina.width(), blocos[i].altura));
            topo += blocos[i].altura;
        }
        p.setFont(rodape);
        const QRectF r(0, pagina.height() - hRodape + mm(3), pagina.width(), hRodape - mm(3));
        p.drawText(r, Qt::AlignLeft, QStringLiteral("Impresso em ") + impressoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        p.drawText(r, Qt::AlignRight, QStringLiteral("Página %1 de %2").arg(n + 1).arg(total));
    }
    p.end();
    return total;
}

ResultadoFolhaCarga GravaFolhaCarga(const Contexto& ctx, long long romaneio, const QString& caminho) {
    ResultadoFolhaCarga out;
    // No threshold is passed, so the installation's setting applies.
    const ResultadoDadosRomaneio lido = LeDadosRomaneio(ctx, romaneio);
    if (!lido.desfecho.ok()) {
        out.desfecho = lido.desfecho;
        return out;
    }
    // The time is read before the file is touched, so a failure here writes nothing.
    QDateTime agora;
    try {
        agora = DataHoraServidor(ctx.conn);
    } catch (const std::exception& e) {
        out.desfecho = Desfecho::Falha(QStringLiteral("Não foi possível ler a hora do servidor."), QString::fromUtf8(e.what()));
        return out;
    }
    // Last point at which a cancellation is honoured; from here on the sheet is written to the
    // end.
    if (ctx.cancelado()) {
        out.desfecho = {Classe::Cancelado, QStringLiteral("Impressão cancelada; nenhum arquivo foi gravado."), {}};
        return out;
    }
    out.desfecho = GravaArquivo(caminho, [&](QIODevice& destino) -> QString {
        out.paginas = EscreveFolhaCarga(lido.dados, agora, destino);
        // The function answers with an error text, and an empty one means success; this is how a
        // page count of 0 becomes a failure.
        return out.paginas > 0 ? QString() : QStringLiteral("o gerador de PDF não abriu o arquivo");
    });
    // The count was set while drawing, so it is cleared when the save fails after that.
    if (!out.desfecho.ok()) out.paginas = 0;
    return out;
}

} // namespace zepra::romaneios
