#include "clientes_plataformas.h"

#include "segredos.h"

namespace zepra::monitoring {

ChamadaPlataforma ClienteRavex::Autentica(const QString& url, const QString& usuario, const QString& senha) {
    return PostForm(url,
                    {{"username", usuario.toStdString()}, {"password", senha.toStdString()}, {"grant_type", "password"}},
                    QStringLiteral("{}"));
}

ChamadaPlataforma ClienteRavex::LocalizarTransportadora(const QString& url, const QString& documento) {
    return Get(url + CodificaChave(documento));
}

ChamadaPlataforma ClienteRavex::EnviarItensPedido(const QString& url, const QString& idPedido, const Json& corpo) {
    return PostJson(SubstituiMarcador(url, QStringLiteral(":id_pedido"), idPedido), corpo);
}

ChamadaPlataforma ClienteRavex::ObterRotas(const QString& url, const QDateTime& inicio, const QDateTime& fim) {
    const QString formato = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");
    return Get(url + QStringLiteral("pDataInicial=") + CodificaChave(inicio.toString(formato)) +
               QStringLiteral("&pDataFinal=") + CodificaChave(fim.toString(formato)));
}

ChamadaPlataforma ClienteRavex::ObterItensRota(const QString& url, const QString& idRota) {
    return Get(SubstituiMarcador(url, QStringLiteral(":id_rota"), idRota));
}

ChamadaPlataforma ClientePathfind::Autentica(const QString& url, const QString& operador, const QString& usuario,
                                             const QString& senha) {
    Json corpo = Json::object();
    corpo["operationCode"] = operador.toStdString();
    corpo["userCode"] = usuario.toStdString();
    corpo["uuid"] = senha.toStdString();
    ChamadaPlataforma c = PostJson(url, corpo);
    c.envio = MascaraSegredos(c.envio);  // the login's password never reaches the log
    return c;
}

} // namespace zepra::monitoring
