// What the load sheet, the route picture and the map files show of the demo's manifest 35:
// stops in delivery order with their coordinates, the depot, the decoded route, GeoJSON
// (longitude first) and KML, labels that do not overlap, "rota sem traçado" for a polyline
// that does not decode, and the file writer's refusals.
#include "fixture_romaneios.h"

#include "common/forms/aplicacao_teste.h"
#include "romaneios/dados_romaneio.h"
#include "romaneios/geo_romaneio.h"
#include "romaneios/gravacao_arquivo.h"
#include "romaneios/mapa_romaneio.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

using namespace zepra;
using namespace zepra::romaneios;

namespace {

// Reads one manifest through Le() and checks what each output derives from the same DadosRomaneio:
// the stop list, the GeoJSON, the KML and the drawn map. Tests that need another situation change
// rows through conn first and call Le() afterwards, because a DadosRomaneio already read does not
// follow the tables. The map files go through GravaMapa, which reads the manifest by its number,
// and the last test exercises GravaArquivo alone, with no manifest. The expected numbers hang
// together: four stops, of which the fourth has no coordinates, so three markers and five GeoJSON
// features.
class Desenho : public test::RomaneiosTeste {
protected:
    // A static SetUpTestSuite hides the base's instead of overriding it, so the base's has to be
    // called here or its preparation would be skipped. The application comes first because
    // QPainter needs a running Qt GUI application to draw text.
    static void SetUpTestSuite() {
        test::garanteAplicacao();
        test::RomaneiosTeste::SetUpTestSuite();
    }
    // The check is EXPECT and not ASSERT because ASSERT can only be used in functions returning
    // void. After a failed read the test therefore goes on with whatever r.dados holds, which is
    // why callers ASSERT the sizes and the optionals before they index or dereference them.
    DadosRomaneio Le(long long romaneio = 35) {
        const ResultadoDadosRomaneio r = LeDadosRomaneio(Ctx(3), romaneio, 95.0);
        EXPECT_TRUE(r.desfecho.ok()) << r.desfecho.mensagem.toStdString() << r.desfecho.detalhes.toStdString();
        return r.dados;
    }
};

TEST_F(Desenho, ParadasNaOrdemDeEntrega) {
    const DadosRomaneio d = Le();
    // loading order 30028 1, 30018 2, 30017 3, 30019 4: the last loaded is delivered first
    EXPECT_EQ(d.criterio, CriterioEntrega::SequenciaEntrega);
    // Fatal on purpose: paradas[0] and paradas[3] are indexed further down without another check.
    ASSERT_EQ(d.paradas.size(), 4u);
    std::vector<long long> pedidos;
    // at(0) throws if a stop carries no order, which fails the test instead of reading past the
    // end of an empty list.
    for (const auto& s : d.paradas) pedidos.push_back(s.pedidos.at(0).pedido);
    EXPECT_EQ(pedidos, (std::vector<long long>{30019, 30017, 30018, 30028}));
    EXPECT_EQ(d.paradas[0].cliente, QStringLiteral("JOSÉ ANTÔNIO DA CONCEIÇÃO"));
    EXPECT_EQ(d.paradas[0].EnderecoCompleto(), QStringLiteral("Rua Dom Barreto, 500 - Centro - SUMARÉ/SP - CEP 13170-000"));
    ASSERT_TRUE(d.paradas[0].coordenada);
    EXPECT_NEAR(d.paradas[0].coordenada->latitude, -22.8219, 1e-9);
    EXPECT_FALSE(d.paradas[3].coordenada);  // client 1006 has none
    ASSERT_TRUE(d.deposito);
    EXPECT_NEAR(d.deposito->longitude, -47.0965, 1e-9);
    EXPECT_EQ(d.placa, QStringLiteral("CPS3A21"));
    EXPECT_EQ(d.motorista, QStringLiteral("MARCOS VINÍCIUS PEREIRA"));
    EXPECT_EQ(d.carga.romaneio, 35);
    // with the loading order only (no delivery sequence) the order is the same
    conn.execute("UPDATE zepra_ven.pedido SET sequencia_entrega = NULL WHERE sequencial_pedido = 30028");
    // Only order 30028 lost its delivery sequence, yet the criterion changes for the whole
    // manifest: one gap is enough to fall back to the loading order, reversed. Order 30019, loaded
    // fourth, still comes out first.
    const DadosRomaneio s = Le();
    EXPECT_EQ(s.criterio, CriterioEntrega::OrdemCarregamentoInvertida);
    EXPECT_EQ(s.paradas.front().pedidos.front().pedido, 30019);
}

TEST_F(Desenho, GeoJsonComLongitudePrimeiro) {
    const auto j = nlohmann::json::parse(GeoJsonRomaneio(Le()).toStdString());
    EXPECT_EQ(j["type"], "FeatureCollection");
    const auto& f = j["features"];
    // The positions are fixed: 0 is the depot, 1 to 3 are the stops in delivery order and 4 is the
    // route. The checks below rely on them.
    ASSERT_EQ(f.size(), 5u);  // depot, three stops with coordinates, the route
    EXPECT_EQ(f[0]["properties"]["tipo"], "deposito");
    // The numbers are compared exactly, without a tolerance, so the coordinates have to be written
    // with enough digits to parse back to the same doubles.
    EXPECT_EQ(f[0]["geometry"]["coordinates"], nlohmann::json::array({-47.0965, -22.9318}));
    EXPECT_EQ(f[1]["properties"]["parada"], 1);
    EXPECT_EQ(f[1]["properties"]["pedidos"], nlohmann::json::array({30019}));
    EXPECT_EQ(f[1]["geometry"]["coordinates"], nlohmann::json::array({-47.2669, -22.8219}));
    EXPECT_EQ(f[4]["geometry"]["type"], "LineString");
    EXPECT_EQ(f[4]["properties"]["origem"], "polyline");
    // 31 points can only come from the decoded polyline; straight segments would give 4, the depot
    // and the three stops that have coordinates.
    EXPECT_EQ(f[4]["geometry"]["coordinates"].size(), 31u);
    EXPECT_EQ(f[4]["geometry"]["coordinates"][0], nlohmann::json::array({-47.0965, -22.9318}));
    // The stop without coordinates gets no feature but keeps its delivery number, 4, in a list of
    // its own, so a reader of the file can tell that it was left out.
    ASSERT_EQ(j["paradas_sem_coordenada"].size(), 1u);
    EXPECT_EQ(j["paradas_sem_coordenada"][0]["parada"], 4);
    EXPECT_FALSE(j.contains("rota_sem_tracado"));
}

TEST_F(Desenho, PolylineQueNaoDecodificaDesenhaSegmentosRetos) {
    // The text is stored in the manifest itself, so the error has to travel the whole way from the
    // table through Le() to the route, the GeoJSON and the drawing.
    conn.execute("UPDATE zepra_ven.romaneio SET polyline_roteirizador = 'vz}jCbpm~G_b@vt@ku@zz' WHERE sequencial_romaneio = 35");
    const DadosRomaneio d = Le();
    const TracadoRota t = TracaRota(d);
    EXPECT_TRUE(t.polylineInvalida);
    EXPECT_FALSE(t.daPolyline);
    // When the polyline is refused, the route joins the known places directly, and the stop
    // without coordinates is passed over: 1 depot + 3 stops = 4 points.
    ASSERT_EQ(t.pontos.size(), 4u);  // the depot and the three stops with coordinates
    const auto j = nlohmann::json::parse(GeoJsonRomaneio(d).toStdString());
    // The position is counted from 1. The stored text has 21 characters, so 22 is the place just
    // after the last one, where the unfinished value should have gone on.
    EXPECT_EQ(j["rota_sem_tracado"], "traçado interrompido na posição 22");
    EXPECT_EQ(j["features"].back()["properties"]["origem"], "segmentos retos");

    // Only the geometry that DesenhaMapa returns is examined, never the pixels, so the image is
    // not filled before painting.
    QImage imagem(1600, 1100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&imagem);
    const DesenhoMapa desenho = DesenhaMapa(p, QRectF(0, 0, 1600, 1100), d);
    p.end();
    EXPECT_TRUE(desenho.semTracado);
    // One marker for each stop with coordinates; the depot is not counted among them.
    EXPECT_EQ(desenho.marcadores.size(), 3u);
}

TEST_F(Desenho, KmlComAsParadasEARota) {
    const QString kml = QString::fromUtf8(KmlRomaneio(Le()));
    EXPECT_TRUE(kml.contains(QStringLiteral("<name>Romaneio 35 - CPS3A21</name>")));
    // The placemark does not use the name held in cliente, which for this first stop is JOSÉ
    // ANTÔNIO DA CONCEIÇÃO.
    EXPECT_TRUE(kml.contains(QStringLiteral("<name>1. ARMAZÉM DO ZÉ</name>"))) << kml.toStdString();
    // KML wants longitude, latitude and altitude in that order, separated by commas without
    // spaces. Six decimals are written and the altitude is 0.
    EXPECT_TRUE(kml.contains(QStringLiteral("<coordinates>-47.266900,-22.821900,0</coordinates>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("<LineString>")));
    EXPECT_TRUE(kml.contains(QStringLiteral("Paradas sem coordenadas: 4. MERCEARIA INDEFINIDA")));
}

TEST_F(Desenho, RotulosNaoSeSobrepoem) {
    // four stops a few metres apart: markers spread, labels placed apart
    conn.execute("UPDATE zepra_fin.local_entrega SET latitude = '-22.90501', longitude = '-47.05901'"
                 " WHERE sequencial_local_entrega IN (5006, 5007)");
    // Client 1006 normally has no coordinates. Giving it some brings the fourth stop onto the map,
    // so that four labels compete for the same spot.
    conn.execute("UPDATE zepra_fin.cliente SET latitude = '-22.90502', longitude = '-47.05899' WHERE codigo_cliente = 1006");
    const DadosRomaneio d = Le();
    QImage imagem(1600, 1100, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&imagem);
    const DesenhoMapa desenho = DesenhaMapa(p, QRectF(0, 0, 1600, 1100), d);
    p.end();
    // The count is checked first because with no labels the loop over pairs would pass without
    // comparing anything. Four labels make six pairs.
    ASSERT_EQ(desenho.rotulos.size(), 4u);
    for (size_t a = 0; a < desenho.rotulos.size(); ++a)
        for (size_t b = a + 1; b < desenho.rotulos.size(); ++b)
            EXPECT_FALSE(desenho.rotulos[a].intersects(desenho.rotulos[b])) << a << " e " << b;
    // The stored positions differ by about 0.00001 degree, roughly a metre, so the markers keep
    // these 10 pixels only if the drawing moves them apart.
    for (size_t a = 0; a < desenho.marcadores.size(); ++a)
        for (size_t b = a + 1; b < desenho.marcadores.size(); ++b)
            EXPECT_GT(QLineF(desenho.marcadores[a], desenho.marcadores[b]).length(), 10.0) << a << " e " << b;
    EXPECT_GT(desenho.kmEscala, 0);
}

TEST_F(Desenho, MapaEmPngESvg) {
    QTemporaryDir pasta;
    // Both formats take the same path through GravaMapa; only the examination of the bytes
    // differs.
    for (auto [formato, nome] : {std::pair{FormatoMapa::Png, "mapa.png"}, std::pair{FormatoMapa::Svg, "mapa.svg"}}) {
        const QString caminho = pasta.filePath(QString::fromLatin1(nome));
        const Desfecho d = GravaMapa(Ctx(3), 35, formato, caminho);
        ASSERT_TRUE(d.ok()) << d.mensagem.toStdString() << d.detalhes.toStdString();
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        if (formato == FormatoMapa::Png) {
            // The first four bytes of the PNG signature. The hexadecimal escape ends before the P,
            // which is not a hexadecimal digit.
            EXPECT_TRUE(bytes.startsWith("\x89PNG"));
            EXPECT_EQ(QImage::fromData(bytes).size(), QSize(1600, 1100));
        } else {
            EXPECT_TRUE(bytes.contains("<svg"));
            // Finding the title in the bytes means that the SVG keeps its text as text and not as
            // outlines.
            EXPECT_TRUE(bytes.contains("Romaneio 35"));
        }
    }
}

// The closing count needs QDir::System, since Qt lists pipes and broken links only with it, and
// QDir::Hidden, so that a temporary whose name starts with a dot would show. The folder is not
// counted because QDir::Dirs is not asked for.
TEST_F(Desenho, GravaSoNumArquivoComum) {
    QTemporaryDir pasta;
    // The writer given to GravaArquivo reports by its return value: an empty text means success,
    // anything else is the error message. Here success means that all 4 bytes were accepted.
    const auto escreve = [](QIODevice& d) { return d.write("novo") == 4 ? QString() : d.errorString(); };
    // a folder, a pipe, a link to a pipe and a broken link are not replaced
    ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("pasta")));
    const QString alvo = pasta.filePath(QStringLiteral("alvo.txt"));
    QFile velho(alvo);
    ASSERT_TRUE(velho.open(QIODevice::WriteOnly));
    velho.write("velho");
    velho.close();
    // Opening a pipe for writing blocks until someone reads from it, so the refusal has to come
    // before any opening of the destination; otherwise this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pasta.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(pasta.filePath(QStringLiteral("fifo")), pasta.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(pasta.filePath(QStringLiteral("nada")), pasta.filePath(QStringLiteral("quebrado"))));
    // The link is judged by what it leads to: this one ends at a pipe and is refused, while a link
    // to a regular file is accepted further down.
    for (const char* nome : {"pasta", "link", "fifo", "quebrado"}) {
        const Desfecho d = GravaArquivo(pasta.filePath(QString::fromLatin1(nome)), escreve);
        EXPECT_EQ(d.classe, Classe::Recusado) << nome;
        EXPECT_TRUE(d.mensagem.contains(QStringLiteral("não é um arquivo comum"))) << d.mensagem.toStdString();
    }
    // The refusals must not have touched the neighbouring file, which still holds its first
    // content.
    QFile link(pasta.filePath(QStringLiteral("alvo.txt")));
    ASSERT_TRUE(link.open(QIODevice::ReadOnly));
    EXPECT_EQ(link.readAll(), QByteArray("velho"));
    link.close();
    // a regular file is replaced whole, keeping its permissions; a failed write leaves it
    ASSERT_TRUE(QFile::setPermissions(alvo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // A message from the writer gives Falhou, whereas an unsuitable destination gives Recusado
    // before anything is written.
    EXPECT_EQ(GravaArquivo(alvo, [](QIODevice&) { return QStringLiteral("disco cheio"); }).classe, Classe::Falhou);
    EXPECT_TRUE(GravaArquivo(alvo, escreve).ok());
    QFile novo(alvo);
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), QByteArray("novo"));
    // Masking with the two bits proves both halves at once: reading by the group was kept and
    // reading by others was not added.
    EXPECT_EQ(QFile::permissions(alvo) & (QFile::ReadGroup | QFile::ReadOther), QFile::ReadGroup);
    // Closed here because the same QFile is opened again below, and opening one that is already
    // open fails.
    novo.close();
    // a link to a regular file: the file it names is replaced, the link stays
    const QString atalho = pasta.filePath(QStringLiteral("atalho"));
    ASSERT_TRUE(QFile::link(alvo, atalho));
    // "via atalho" has 10 bytes, so a shorter write would be reported as an error.
    EXPECT_TRUE(GravaArquivo(atalho, [](QIODevice& d) { return d.write("via atalho") == 10 ? QString() : d.errorString(); }).ok());
    EXPECT_TRUE(QFileInfo(atalho).isSymLink());
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), QByteArray("via atalho"));
    // alvo, link, fifo, quebrado, atalho: no temporary left behind
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 5);
}

} // namespace
