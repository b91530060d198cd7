#include "Factpago.h"

namespace qvn {

namespace {

TDeclaracionMaestro DeclaracionFormasPago()
{
    TDeclaracionMaestro d;
    d.Caption = QStringLiteral("Maestro de Formas de Pago");
    d.Tabla = QStringLiteral("FPAGO");
    d.Dimension = TDeclaracionMaestro::TDimension::AlturaAjustada;
    d.SalidaClave = TDeclaracionMaestro::TSalidaClave::Reinicio;
    d.Ancho = 560;
    d.Alto = 560;
    const QStringList siNo{QStringLiteral("SI"), QStringLiteral("NO")};
    auto lista = [](const QStringList &valores, bool soloLista) { return std::pair{valores, soloLista}; };
    const struct
    {
        const char *campo, *titulo;
        std::pair<QStringList, bool> valores;
        int alto;
    } columnas[] = {
        {"Codigo", "Código", {}, 0},
        {"Descripcion", "Descripción", {}, 0},
        {"DescripcionAmpliada", "Descripción Ampliada", {}, 60},
        {"NumeroEfectos", "Número Efectos", {}, 0},
        {"DiasPrimero", "Días Primero", {}, 0},
        {"DiasCadencia", "Días Cadencia", {}, 0},
        {"DiasNaturales", "Días Naturales", lista(siNo, true), 0},
        {"TipoFechaBase", "Fecha Base de Cálculo",
         lista({QStringLiteral("Factura"), QStringLiteral("Operacion"), QStringLiteral("Periodo")}, false), 0},
        {"AFavorLibrado", "A Favor Librado",
         lista({QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("85"), QStringLiteral("75"),
                QStringLiteral("60"), QStringLiteral("55"), QStringLiteral("30")},
               false),
         0},
        {"EmitirRecibos", "Emitir Recibos", lista(siNo, true), 0},
        {"VencimientosFactura", "Vencimientos Factura", lista(siNo, true), 0},
        {"DomiciliacionFactura", "Domiciliación Factura", lista(siNo + QStringList{QStringLiteral("I")}, true), 0},
        {"SituacionEfecto", "Situación Efecto Cobro",
         lista({QStringLiteral("Pendiente Aceptar"), QStringLiteral("No Remesable"), QStringLiteral("Remesable"),
                QStringLiteral("Impagado")},
               true),
         0},
        {"SituacionEfectoPago", "Situación Efecto Pago",
         lista({QStringLiteral("Pendiente Aceptar"), QStringLiteral("Iniciativa Propia"),
                QStringLiteral("Iniciativa Proveedor")},
               true),
         0},
        {"CodigoPagoFacturae", "Cód.Pago Factura-e",
         lista({QStringLiteral("01-Al contado"), QStringLiteral("02-Recibo Domiciliado"), QStringLiteral("03-Recibo"),
                QStringLiteral("04-Transferencia"), QStringLiteral("05-Letra Aceptada"),
                QStringLiteral("06-Crédito Documentario"), QStringLiteral("07-Contrato Adjudicación"),
                QStringLiteral("08-Letra de cambio"), QStringLiteral("09-Pagaré a la Orden"),
                QStringLiteral("10-Pagaré No a la Orden"), QStringLiteral("11-Cheque"), QStringLiteral("12-Reposición"),
                QStringLiteral("13-Especiales"), QStringLiteral("14-Compensación"), QStringLiteral("15-Giro postal"),
                QStringLiteral("16-Cheque conformado"), QStringLiteral("17-Cheque bancario"),
                QStringLiteral("18-Pago contra reembolso"), QStringLiteral("19-Pago mediante tarjeta")},
               false),
         0},
    };
    for (const auto &c : columnas) {
        TColumnaMaestro columna;
        columna.Campo = QString::fromUtf8(c.campo);
        columna.Titulo = QString::fromUtf8(c.titulo);
        columna.Valores = c.valores.first;
        columna.Comprobada = c.valores.second;
        columna.Alto = c.alto;
        d.Columnas << columna;
    }
    d.Defectos = {{QStringLiteral("DiasNaturales"), QStringLiteral("NO")},
                  {QStringLiteral("AFavorLibrado"), QStringLiteral("SI")},
                  {QStringLiteral("EmitirRecibos"), QStringLiteral("SI")},
                  {QStringLiteral("VencimientosFactura"), QStringLiteral("SI")},
                  {QStringLiteral("DomiciliacionFactura"), QStringLiteral("SI")},
                  {QStringLiteral("SituacionEfecto"), QStringLiteral("Remesable")},
                  {QStringLiteral("SituacionEfectoPago"), QStringLiteral("Iniciativa Propia")}};
    return d;
}

} // namespace

const TMetaClass &TfFACTPAGO::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfFACTPAGO"), &TFormMaestro::StaticMetaClass());
    return meta;
}

TfFACTPAGO::TfFACTPAGO(TComponent *AOwner) : TFormMaestro(AOwner, QStringLiteral("fFACTPAGO"), DeclaracionFormasPago())
{}

} // namespace qvn
