// The payment methods (FPAGO): a field-layout master whose new record starts
// again with the key the user typed.
// The form is TfFACTPAGO, declared here rather than as a class of its own.
#include "RegistroMaestros.h"

namespace qvn {

TDeclaracionMaestro DeclaracionFormasPago()
{
    return TMaestro("fFACTPAGO", "FPAGO", "Maestro de Formas de Pago")
        .AlturaAjustada()
        .ReiniciarConClave()
        .Tamano(560, 560)
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("DescripcionAmpliada", "Descripción Ampliada", {.Alto = 60})
        .Columna("NumeroEfectos", "Número Efectos")
        .Columna("DiasPrimero", "Días Primero")
        .Columna("DiasCadencia", "Días Cadencia")
        .Columna("DiasNaturales", "Días Naturales", SoloSiNo("NO"))
        .Columna("TipoFechaBase", "Fecha Base de Cálculo", {.Valores = {"Factura", "Operacion", "Periodo"}})
        .Columna("AFavorLibrado", "A Favor Librado",
                 {.Valores = {"SI", "NO", "85", "75", "60", "55", "30"}, .Defecto = "SI"})
        .Columna("EmitirRecibos", "Emitir Recibos", SoloSiNo("SI"))
        .Columna("VencimientosFactura", "Vencimientos Factura", SoloSiNo("SI"))
        .Columna("DomiciliacionFactura", "Domiciliación Factura",
                 {.Valores = {"SI", "NO", "I"}, .SoloValores = true, .Defecto = "SI"})
        .Columna("SituacionEfecto", "Situación Efecto Cobro",
                 {.Valores = {"Pendiente Aceptar", "No Remesable", "Remesable", "Impagado"},
                  .SoloValores = true,
                  .Defecto = "Remesable"})
        .Columna("SituacionEfectoPago", "Situación Efecto Pago",
                 {.Valores = {"Pendiente Aceptar", "Iniciativa Propia", "Iniciativa Proveedor"},
                  .SoloValores = true,
                  .Defecto = "Iniciativa Propia"})
        .Columna(
            "CodigoPagoFacturae", "Cód.Pago Factura-e",
            {.Valores = {"01-Al contado", "02-Recibo Domiciliado", "03-Recibo", "04-Transferencia", "05-Letra Aceptada",
                         "06-Crédito Documentario", "07-Contrato Adjudicación", "08-Letra de cambio",
                         "09-Pagaré a la Orden", "10-Pagaré No a la Orden", "11-Cheque", "12-Reposición",
                         "13-Especiales", "14-Compensación", "15-Giro postal", "16-Cheque conformado",
                         "17-Cheque bancario", "18-Pago contra reembolso", "19-Pago mediante tarjeta"}});
}

} // namespace qvn
