#include "Factmone.h"

namespace qvn {

namespace {

TDeclaracionMaestro DeclaracionMonedas()
{
    TDeclaracionMaestro d;
    d.Caption = QStringLiteral("Maestro de Monedas");
    d.Tabla = QStringLiteral("MONEDA");
    d.Disposicion = TDeclaracionMaestro::TDisposicion::Rejilla;
    d.Ancho = 620;
    d.Alto = 320;
    auto columna = [](const char *campo, const char *titulo, QStringList valores = {}, bool comprobada = false) {
        TColumnaMaestro c;
        c.Campo = QString::fromUtf8(campo);
        c.Titulo = QString::fromUtf8(titulo);
        c.Valores = valores;
        c.Comprobada = comprobada;
        return c;
    };
    TColumnaMaestro cambio = columna("Cambio", "Cambio");
    cambio.Formato = QStringLiteral("#,###.##");
    d.Columnas = {columna("Codigo", "Código"),
                  columna("Descripcion", "Descripción"),
                  columna("Abreviatura", "Abrev"),
                  cambio,
                  columna("Redondeo", "Redondeo", {QStringLiteral("SI"), QStringLiteral("NO")}, true),
                  columna("Decimales", "Decimales",
                          {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("5")}),
                  columna("AbreviaturaInternacional", "Internacional")};
    d.Defectos = {{QStringLiteral("Redondeo"), QStringLiteral("SI")}};
    return d;
}

} // namespace

const TMetaClass &TfFACTMONE::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfFACTMONE"), &TFormMaestro::StaticMetaClass());
    return meta;
}

TfFACTMONE::TfFACTMONE(TComponent *AOwner) : TFormMaestro(AOwner, QStringLiteral("fFACTMONE"), DeclaracionMonedas())
{}

} // namespace qvn
