#include "Factagru.h"

namespace qvn {

namespace {

TDeclaracionMaestro DeclaracionTiposAgrupacion()
{
    TDeclaracionMaestro d;
    d.Caption = QStringLiteral("Maestro de Tipos de Agrupación");
    d.Tabla = QStringLiteral("AGRPCION");
    d.Disposicion = TDeclaracionMaestro::TDisposicion::Rejilla;
    d.Ancho = 680;
    d.Alto = 320;
    d.ComprobarSoloColumnaSeleccionada = true;
    d.AvisoModificacion =
        QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo modificado por otro usuario.");
    const QStringList siNo{QStringLiteral("SI"), QStringLiteral("NO")};
    auto columna = [&siNo](const char *campo, const char *titulo, bool lista) {
        TColumnaMaestro c;
        c.Campo = QString::fromUtf8(campo);
        c.Titulo = QString::fromUtf8(titulo);
        if (lista)
            c.Valores = siNo;
        c.Comprobada = lista;
        return c;
    };
    d.Columnas = {columna("Codigo", "Código", false),
                  columna("Descripcion", "Descripción", false),
                  columna("AgruparAlbaranes", "Agr.Albarán", true),
                  columna("AgruparDirecciones", "Agr.Dirección", true),
                  columna("AgruparAgentes", "Agr.Agentes", true),
                  columna("AgruparFormasPago", "Agr.Forma Pago", true),
                  columna("AgruparSuPedido", "Agr.Su Pedido", true)};
    d.Defectos = {{QStringLiteral("AgruparAlbaranes"), QStringLiteral("SI")},
                  {QStringLiteral("AgruparDirecciones"), QStringLiteral("NO")},
                  {QStringLiteral("AgruparAgentes"), QStringLiteral("NO")},
                  {QStringLiteral("AgruparFormasPago"), QStringLiteral("NO")},
                  {QStringLiteral("AgruparSuPedido"), QStringLiteral("SI")}};
    return d;
}

} // namespace

const TMetaClass &TfFACTAGRU::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfFACTAGRU"), &TFormMaestro::StaticMetaClass());
    return meta;
}

TfFACTAGRU::TfFACTAGRU(TComponent *AOwner)
    : TFormMaestro(AOwner, QStringLiteral("fFACTAGRU"), DeclaracionTiposAgrupacion())
{}

} // namespace qvn
