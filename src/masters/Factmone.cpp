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
    TColumnaMaestro cambio = ColumnaMaestro("Cambio", "Cambio");
    cambio.Formato = QStringLiteral("#,###.##");
    d.Columnas = {ColumnaMaestro("Codigo", "Código"),
                  ColumnaMaestro("Descripcion", "Descripción"),
                  ColumnaMaestro("Abreviatura", "Abrev"),
                  cambio,
                  ColumnaMaestro("Redondeo", "Redondeo", {QStringLiteral("SI"), QStringLiteral("NO")}, true),
                  ColumnaMaestro("Decimales", "Decimales",
                                 {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                  QStringLiteral("4"), QStringLiteral("5")}),
                  ColumnaMaestro("AbreviaturaInternacional", "Internacional")};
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
