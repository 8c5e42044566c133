/*
 * Gathers one manifest into a single structure, ready for printing. The load is read first,
 * because a refusal there ends the read; the header row and the orders follow on the same
 * connection. The orders are sorted into delivery order by the best data they carry and then
 * folded into stops, so the stop numbers and the orders inside each stop both depend on that sort
 * having run. The outcome has to be checked before the data is used, since a failed read can leave
 * the header and load fields filled.
 */
#include "dados_romaneio.h"

#include "consultas_romaneio.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace zepra::romaneios {
namespace {

// Keeps a database null apart from a real 0, which the choice of the delivery order relies on.
std::optional<int> inteiro(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    return v.toInt();
}

QString texto(const QVariant& v) { return v.toString().trimmed(); }

// Goes through text, so numeric and text columns are read alike: "-23,55" gives -23.55, while
// "1.234,5" becomes "1.234.5" and gives none.
std::optional<double> numeroCoordenada(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    QString t = v.toString().trimmed();
    if (t.isEmpty()) return std::nullopt;
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

} // namespace

std::optional<PontoGeo> Coordenada(const QVariant& latitude, const QVariant& longitude) {
    const auto lat = numeroCoordenada(latitude), lng = numeroCoordenada(longitude);
    if (!lat || !lng) return std::nullopt;
    // The limits themselves are valid: latitude 90 passes, 90.1 gives none.
    if (std::fabs(*lat) > 90 || std::fabs(*lng) > 180) return std::nullopt;
    // 0,0 is the gulf of Guinea: an unfilled coordinate, not a client
    if (*lat == 0 && *lng == 0) return std::nullopt;
    return PontoGeo{*lat, *lng};
}

QString ParadaRomaneio::EnderecoCompleto() const {
    QStringList partes;
    if (!endereco.isEmpty()) partes << endereco;
    if (!bairro.isEmpty()) partes << bairro;
    // The slash appears only when both city and state exist; with one of them missing the other
    // stands alone.
    const QString cidadeUf = uf.isEmpty() ? cidade : cidade.isEmpty() ? uf : cidade + u'/' + uf;
    if (!cidadeUf.isEmpty()) partes << cidadeUf;
    if (!cep.isEmpty()) partes << QStringLiteral("CEP ") + cep;
    return partes.join(QStringLiteral(" - "));
}

QStringList ParadaRomaneio::NumerosPedidos() const {
    QStringList out;
    for (const auto& p : pedidos) out << QString::number(p.pedido);
    return out;
}

QStringList ParadaRomaneio::Notas() const {
    QStringList out;
    // An order without invoices is skipped, so the result can be shorter than the list of orders
    // and must not be paired with it by index. One entry may hold several invoice numbers.
    for (const auto& p : pedidos)
        if (!p.notas.isEmpty()) out << p.notas;
    return out;
}

QString DadosRomaneio::TextoCriterio() const {
    switch (criterio) {
    case CriterioEntrega::SequenciaEntrega:
    case CriterioEntrega::OrdemCarregamentoInvertida:
        return QStringLiteral("Paradas na ordem de entrega: a ordem de carregamento do roteirizador "
                              "invertida (o último pedido carregado é o primeiro entregue).");
    case CriterioEntrega::NumeroPedido:
        return QStringLiteral("Paradas pela ordem dos pedidos: o roteirizador não informou a ordem de "
                              "carregamento.");
    }
    // Reached only by a value outside the enum, as the switch covers each criterion.
    return {};
}

PolylineDecodificada DadosRomaneio::Tracado() const {
    // Held in a named variable because the string_view points into its buffer, which has to live
    // through the decoding.
    const QByteArray bytes = polyline.toUtf8();
    return DecodificaPolyline(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// The pointers aim into paradas: they are valid only while this object lives and that vector is
// not changed.
std::vector<const ParadaRomaneio*> DadosRomaneio::ParadasSemCoordenada() const {
    std::vector<const ParadaRomaneio*> out;
    for (const auto& p : paradas)
        if (!p.coordenada) out.push_back(&p);
    return out;
}

ResultadoDadosRomaneio LeDadosRomaneio(const Contexto& ctx, long long romaneio,
                                       std::optional<double> limiarAlerta) {
    ResultadoDadosRomaneio out;
    DadosRomaneio& d = out.dados;
    d.romaneio = romaneio;
    d.empresa = ctx.empresa;

    // A return of 0 selects the single-manifest form of the query. The call sits outside the try
    // block because CalculaCarga reports failures through its outcome.
    const ResultadoCarga carga = CalculaCarga(ctx, {0, romaneio, limiarAlerta});
    if (!carga.desfecho.ok()) {
        out.desfecho = carga.desfecho;
        return out;
    }
    d.limiarAlerta = carga.limiarAlerta;
    if (!carga.romaneios.empty()) d.carga = carga.romaneios.front();

    try {
        const db::Params chave{{"SEQUENCIAL_ROMANEIO", romaneio}, {"CODIGO_EMPRESA", ctx.empresa}};
        const auto c = ctx.conn.query(sql::CabecalhoRomaneio, chave);
        if (c.rows.empty()) {
            // No header row under this company: ConfereRomaneio supplies the outcome to report.
            out.desfecho = ConfereRomaneio(ctx, romaneio);
            return out;
        }
        const auto& h = c.rows.front();
        // Looks columns up by name in the header result, so the order of the SELECT list does not
        // matter here.
        const auto v = [&](const char* nome) { return h.at(static_cast<size_t>(c.columnIndex(QString::fromLatin1(nome)))); };
        d.data = v("DATA").toDateTime();
        d.dataSaida = v("DATA_SAIDA").toDateTime();
        d.horaSaida = texto(v("HORA_SAIDA"));
        d.km = NumeroOpcional(v("KM_FINAL"));
        d.pedagio = NumeroOpcional(v("VALOR_PEDAGIO"));
        d.polyline = v("POLYLINE_ROTEIRIZADOR").toString();
        d.razaoSocialEmpresa = texto(v("RAZAO_SOCIAL"));
        d.fantasiaEmpresa = texto(v("NOME_FANTASIA"));
        d.cnpjEmpresa = texto(v("CGC"));
        const QString cidade = texto(v("CIDADE")), uf = texto(v("UF"));
        d.cidadeEmpresa = uf.isEmpty() ? cidade : cidade + u'/' + uf;
        d.placa = texto(v("PLACA"));
        d.tipoVeiculo = texto(v("TIPO_VEICULO"));
        d.modeloVeiculo = texto(v("MODELO"));
        d.motorista = texto(v("MOTORISTA"));
        d.deposito = Coordenada(v("LATITUDE_DEPOSITO"), v("LONGITUDE_DEPOSITO"));

        const auto p = ctx.conn.query(sql::PedidosRomaneio, chave);
        struct Linha {
            PedidoRomaneio pedido;
            long long cliente = 0, local = 0;
            // Position in p.rows. Sorting moves the Linha entries but not the rows, so this index
            // is how a stop finds its address columns later.
            size_t linha = 0;
        };
        std::vector<Linha> linhas;
        // Starts false for a manifest without orders, which then falls through to the order-number
        // criterion. A single order lacking a sequence is enough to turn it false for the whole
        // manifest.
        bool todosComSequencia = !p.rows.empty(), algumComOrdem = false;
        for (size_t i = 0; i < p.rows.size(); ++i) {
            const auto& r = p.rows[i];
            const auto w = [&](const char* nome) { return r.at(static_cast<size_t>(p.columnIndex(QString::fromLatin1(nome)))); };
            Linha l;
            l.linha = i;
            l.pedido.pedido = w("SEQUENCIAL_PEDIDO").toLongLong();
            l.pedido.ordemCarregamento = inteiro(w("ORDEM_CARREGAMENTO"));
            l.pedido.sequenciaEntrega = inteiro(w("SEQUENCIA_ENTREGA"));
            l.pedido.notas = texto(w("NOTAS"));
            l.pedido.pesoLiquido = w("PESO").toDouble();
            l.pedido.pesoBruto = w("PESO_BRUTO").toDouble();
            l.pedido.volumes = w("VOLUMES").toDouble();
            l.pedido.valor = w("VALOR").toDouble();
            l.cliente = w("CODIGO_CLIENTE").toLongLong();
            l.local = w("LOCAL_ENTREGA").toLongLong();
            todosComSequencia = todosComSequencia && l.pedido.sequenciaEntrega.has_value();
            algumComOrdem = algumComOrdem || l.pedido.ordemCarregamento.has_value();
            linhas.push_back(std::move(l));
        }

        if (todosComSequencia) {
            d.criterio = CriterioEntrega::SequenciaEntrega;
            // The sort is stable, so orders sharing a sequence number keep the order in which the
            // query returned them.
            std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
                return *a.pedido.sequenciaEntrega < *b.pedido.sequenciaEntrega;
            });
        } else if (algumComOrdem) {
            d.criterio = CriterioEntrega::OrdemCarregamentoInvertida;
            std::stable_sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) {
                const auto& oa = a.pedido.ordemCarregamento;
                const auto& ob = b.pedido.ordemCarregamento;
                // Orders without a loading position go last: positions 1, 3, none, 2 come out as
                // 3, 2, 1, none. When neither side has one, the next line yields false and the two
                // count as equal, which the sort needs for a consistent ordering.
                if (oa.has_value() != ob.has_value()) return oa.has_value();
                return oa && *oa > *ob;
            });
        } else {
            d.criterio = CriterioEntrega::NumeroPedido;
        }

        // one stop per delivery place (or client without one), at its first order's turn
        std::map<std::pair<long long, long long>, size_t> indice;
        for (const Linha& l : linhas) {
            // The client is zeroed when there is a delivery place, so orders of clients 10 and 12
            // for place 7 share the key (7, 0) and one stop. Without a place they get (0, 10) and
            // (0, 12), two stops. An order whose stop already exists joins it even if other stops
            // came in between: A, B, A gives A with two orders, then B.
            const auto k = std::make_pair(l.local, l.local ? 0LL : l.cliente);
            auto it = indice.find(k);
            if (it == indice.end()) {
                const auto& r = p.rows[l.linha];
                const auto w = [&](const char* nome) { return r.at(static_cast<size_t>(p.columnIndex(QString::fromLatin1(nome)))); };
                ParadaRomaneio s;
                s.numero = static_cast<int>(d.paradas.size()) + 1;
                s.codigoCliente = l.cliente;
                s.localEntrega = l.local;
                s.cliente = texto(w("RAZAO_SOCIAL"));
                s.fantasia = texto(w("NOME_FANTAZIA"));
                QString rua = texto(w("ENDERECO"));
                const QString numero = texto(w("NUMERO")), complemento = texto(w("COMPLEMENTO"));
                if (!numero.isEmpty()) rua += (rua.isEmpty() ? QString() : QStringLiteral(", ")) + numero;
                if (!complemento.isEmpty()) rua += (rua.isEmpty() ? QString() : QStringLiteral(" ")) + complemento;
                s.endereco = rua;
                s.bairro = texto(w("BAIRRO"));
                s.cidade = texto(w("CIDADE"));
                s.uf = texto(w("UF"));
                s.cep = texto(w("CEP"));
                s.coordenada = Coordenada(w("LATITUDE"), w("LONGITUDE"));
                // The size before push_back is the index the new stop will have, so this line must
                // come first. The map holds indexes because growing the vector would invalidate
                // pointers to its elements.
                it = indice.emplace(k, d.paradas.size()).first;
                d.paradas.push_back(std::move(s));
            }
            ParadaRomaneio& s = d.paradas[it->second];
            s.pesoBruto += l.pedido.pesoBruto;
            s.volumes += l.pedido.volumes;
            s.valor += l.pedido.valor;
            s.pedidos.push_back(l.pedido);
        }
    } catch (const std::exception& e) {
        // Drops the stops built before the failure, so a partial list is not taken for the whole
        // manifest.
        d.paradas.clear();
        out.desfecho = Desfecho::Falha(QStringLiteral("Não foi possível ler o romaneio %1.").arg(romaneio),
                                       QString::fromUtf8(e.what()));
    }
    return out;
}

} // namespace zepra::romaneios
