/*
 * Sets up a ranged invoice query on top of TFormConsultaVentas and answers the questions that
 * depend on invoices. The constructor describes ranges, orders, boxes, totals and columns to
 * CrearConsulta, and the overrides supply the statement, the row tests, the colours and the detail
 * query. Sentencia also stores the direction of the exchange rates in cambioInvertido_, which
 * CompletarFila reads, so the statement has to be built before rows are completed. Acepta and
 * ColorFila judge a row by the same two fields, Contabilizada and Situacion.
 */
#include "Factcfac.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/forms/RangosForm.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/modulo/ValorAlCambio.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TfFACTCFAC::StaticMetaClass()
{
    // The table is built at the first call and kept. The names are plain strings that the compiler
    // does not check against the members, so renaming a handler means changing both halves of its
    // entry.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTCFAC"), &TFormConsultaVentas::StaticMetaClass())
            .Method(QStringLiteral("pbTotalesClick"), &TfFACTCFAC::pbTotalesClick)
            .Method(QStringLiteral("EditDesdeAgenteExit"), &TfFACTCFAC::EditDesdeAgenteExit)
            .Method(QStringLiteral("EditDesdeResponsableCuentaExit"), &TfFACTCFAC::EditDesdeResponsableCuentaExit);
    return meta;
}

TfFACTCFAC::TfFACTCFAC(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fFACTCFAC"))
{
    // The range boxes are passed as addresses of member pointers that are still null here, and
    // this call has to fill them. Each order ends in NumeroFactura, the key field, so invoices of
    // one customer on one date keep a fixed place. The column text holds one column per line as
    // caption, field and number, and its field names have to exist in the result of Sentencia.
    CrearConsulta(
        {.Titulo = "Consulta de Facturas",
         .Fecha = "Factura",
         .Numero = "Factura",
         .NombreNumero = "Factura",
         .CampoClave = "NumeroFactura",
         .OtrosRangos = {{"Agente", "Desde Agente", &EditDesdeAgente, &EditHastaAgente, 9, "0", "999999999", 80},
                         {"ResponsableCuenta", "Desde Responsable", &EditDesdeResponsableCuenta,
                          &EditHastaResponsableCuenta, 9, "0", "999999999", 80}},
         .Ordenes = {{"PorFechaFactura", "Por Fecha Factura", "Fecha;NumeroFactura"},
                     {"PorCliente", "Por Cliente", "CodigoCliente;Fecha;NumeroFactura"},
                     {"PorNumeroFactura", "Por Nº Factura", "NumeroFactura"},
                     {"PorAgente", "Por Agente", "CodigoAgente;Fecha;NumeroFactura"},
                     {"PorResponsable", "Por Responsable", "CodigoResponsableCuenta;Fecha;NumeroFactura"}},
         .Situaciones = {{{"Contabilizadas", "Contabilizadas", true}, {"SinContabilizar", "Sin Contabilizar", true}},
                         {{"Normales", "Normales", true}, {"Anuladas", "Anuladas", false}}},
         .Totales = {{"ImporteBruto", "Total Importe Bruto"},
                     {"BaseImponible", "Total B.Imponible"},
                     {"ImporteIVA", "Total Importe IVA"},
                     {"TotalFactura", "Total Facturas"}},
         .Pie = {},
         .Columnas =
             "Nº Factura,NumeroFactura,80\nFecha,Fecha,75\nCliente,CodigoCliente,55\nNombre,Nombre,180\nCIF,CIF,90\n"
             "Imp.Bruto,ImporteBruto,80\nImp.Portes,ImportePortes,80\nB.Imponible,BaseImponible,90\n"
             "Imp.IVA,ImporteIVA,75\nTotal Factura,TotalFactura,95\nMon,AbreviaturaMoneda,35\n"
             "Contabilizada,Contabilizada,75\nOrigen,Origen,80\nC.Agente,CodigoAgente,55\n"
             "Nombre Agente,NombreAgente,150\nC.Responsable,CodigoResponsableCuenta,80\n"
             "Nombre Responsable,NombreResponsableCuenta,150\nForma Pago,DescripcionFPago,120\n"
             "Cuenta Bancaria,CuentaBancaria,170\nDto.P.Pago,DtoPPago,65\nImp.Dto.P.Pago,ImporteDtoPPago,85\n"
             "Rgo.Financiación,RgoFinanciacion,95\nImp.Rgo.Financiación,ImporteRgoFinanciacion,115\n"
             "Dto.Comercial,DtoComercial,80\nImp.Dto.Comercial,ImporteDtoComercial,100\n"
             "Dto.Especial,DtoEspecial,75\nImp.Dto.Especial,ImporteDtoEspecial,95",
         .Listado = "C.Facturas",
         .TituloListado = "Consulta de Facturas",
         .Acceso = "pbAccederA_HistoricoFactura",
         .TituloAcceso = "&Factura",
         .AyudaAcceso = "Acceso al Histórico de Facturas",
         .Detalle = "VerDetalledeAlbaran1",
         .TituloDetalle = "&Ver Detalle de Albarán"},
        QStringLiteral("Factura"));
    // Must follow CrearConsulta: before it the two edits are null pointers.
    EditDesdeAgente->SetOnExit([this](TComponent *S) { EditDesdeAgenteExit(S); });
    EditDesdeResponsableCuenta->SetOnExit([this](TComponent *S) { EditDesdeResponsableCuentaExit(S); });
}

void TfFACTCFAC::pbTotalesClick(TComponent *)
{
    AplicarRango();
}

void TfFACTCFAC::ValoracionClick(TComponent *)
{
    // The rows have to be read again because CompletarFila overwrites the amounts in place; once
    // converted, the loaded rows no longer hold the invoice's own figures.
    AplicarRango();
}

void TfFACTCFAC::EditDesdeAgenteExit(TComponent *)
{
    // "0" is the lower box's initial value and leaves the upper limit alone, so 0 to 999999999
    // stays an open range. Entering 25 sets both boxes to 25, a single agent, and replaces
    // whatever the upper box held; a wider range is made by editing the upper box afterwards.
    if (EditDesdeAgente->Text() != u"0")
        EditHastaAgente->SetText(EditDesdeAgente->Text());
}

void TfFACTCFAC::EditDesdeResponsableCuentaExit(TComponent *)
{
    // Same rule as for the agent: a value other than "0" narrows the range to one code until the
    // upper box is changed.
    if (EditDesdeResponsableCuenta->Text() != u"0")
        EditHastaResponsableCuenta->SetText(EditDesdeResponsableCuenta->Text());
}

QString TfFACTCFAC::EnlaceGruposAnalisis() const
{
    // F is a table alias of the statement returned by Sentencia; renaming it there means renaming
    // it here.
    return QStringLiteral("CLIENTE=F.CodigoCliente");
}

TSentenciaConsulta TfFACTCFAC::Sentencia(const TRangosConsultaVentas &Rangos)
{
    // Read once per query, so that all its rows are converted in one direction even if the
    // parameter changes meanwhile. Without the data module the direction is taken as not inverted.
    cambioInvertido_ = ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("TipoCambioInvertido")) == u"SI";
    // The four limits go by position as lower and upper agent, then lower and upper manager. All
    // are strings, so a swapped pair would still compile. Whether RESPCTA exists is passed along
    // because the statement can depend on that table.
    return SentenciaConsultaFacturas(Rangos,
                                     {EditDesdeAgente->Text(), EditHastaAgente->Text(),
                                      EditDesdeResponsableCuenta->Text(), EditHastaResponsableCuenta->Text()},
                                     ValoracionEnMonedaBase->Checked(), ExisteTabla(QStringLiteral("RESPCTA")));
}

QStringList TfFACTCFAC::CamposCompletados() const
{
    // An empty list leaves the stored amounts as they are. CompletarFila walks the same
    // ColumnasImporteFactura, which keeps the announced columns and the rewritten ones equal.
    return ValoracionEnMonedaBase->Checked() ? ColumnasImporteFactura() : QStringList();
}

// In base currency each amount at the invoice's rate, in the direction the rates are kept.
void TfFACTCFAC::CompletarFila(TDataSet &Fila)
{
    // A rate that cannot be turned into a Decimal, such as a null, counts as zero.
    const Decimal cambio =
        Decimal::FromVariant(Fila.FieldByName(QStringLiteral("Cambio"))->Value()).value_or(Decimal());
    for (const QString &campo : ColumnasImporteFactura()) {
        TField *f = Fila.FieldByName(campo);
        // The decimals are those of the base currency, since the result is no longer in the
        // invoice's one.
        f->SetValue(ValorAlCambio(Decimal::FromVariant(f->Value()).value_or(Decimal()), cambio, cambioInvertido_,
                                  SesionAplicacion.DecimalesMonedaBase)
                        .ToVariant());
    }
}

bool TfFACTCFAC::Acepta(TDataSet &Fila) const
{
    // Anything but "SI", a null included, counts as not accounted; trimming makes padded values
    // compare equal.
    const bool contabilizada = Fila.FieldByName(QStringLiteral("Contabilizada"))->AsString().trimmed() == u"SI";
    const bool anulada = Fila.FieldByName(QStringLiteral("Situacion"))->AsString().trimmed() == u"Anulada";
    // The row needs its box ticked in both groups. An accounted and cancelled invoice needs
    // Contabilizadas and Anuladas, so the initial state, with Anuladas off, hides it.
    return Situacion(contabilizada ? QStringLiteral("Contabilizadas") : QStringLiteral("SinContabilizar"))->Checked() &&
           Situacion(anulada ? QStringLiteral("Anuladas") : QStringLiteral("Normales"))->Checked();
}

QColor TfFACTCFAC::ColorFila(TDataSet &Fila) const
{
    // Tested before the accounted state, so an invoice that is both comes out purple, not red.
    if (Fila.FieldByName(QStringLiteral("Situacion"))->AsString().trimmed() == u"Anulada")
        return QColor(0x80, 0x00, 0x80);
    if (Fila.FieldByName(QStringLiteral("Contabilizada"))->AsString().trimmed() == u"SI")
        return QColor(Qt::red);
    // An invalid QColor, meaning that the row asks for no colour of its own.
    return {};
}

QString TfFACTCFAC::SentenciaDetalle(TDataSet &Fila) const
{
    // The outer join keeps lines whose article is not in ARTICULO, with a null CodigoAlternativo.
    // The selected names feed ColumnasDetalle, so a column added there has to be selected here
    // too.
    return QStringLiteral("SELECT T1.NumeroAlbaran, T1.Linea, T1.CodigoAlmacenSalida, T1.CodigoArticulo, "
                          "T2.CodigoAlternativo, T1.Descripcion, T1.Cantidad, T1.Precio, T1.Importe, "
                          "T1.NumeroFactura FROM LALBARAN T1 LEFT OUTER JOIN ARTICULO T2 ON T1.CodigoArticulo = "
                          "T2.Codigo WHERE  T1.NumeroFactura = ") +
           Entrecomillar(Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsString());
}

QString TfFACTCFAC::TituloVentanaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("Detalle de Albaranes de la Factura ") +
           Fila.FieldByName(QStringLiteral("NumeroFactura"))->AsString() + QStringLiteral(" de Fecha ") +
           Fila.FieldByName(QStringLiteral("Fecha"))->AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

const char *TfFACTCFAC::ColumnasDetalle() const
{
    // One column per line, as caption, field and number. NumeroFactura is selected by
    // SentenciaDetalle but left out here, being the same on every line and already in the window's
    // title.
    return "NºAlbarán,NumeroAlbaran,70\nLín,Linea,35\nAL,CodigoAlmacenSalida,35\nArticulo,CodigoArticulo,100\n"
           "C.Alternativo,CodigoAlternativo,100\nDescripción,Descripcion,220\nCantidad,Cantidad,70\n"
           "Precio,Precio,70\nImporte,Importe,80";
}

void TfFACTCFAC::AccederA(TDataSet &Fila)
{
    // The key travels as the field's own variant, not as text, together with the name of the field
    // to look it up by.
    AccederADocumentoConsulta(QStringLiteral("Histórico de Facturas"), QStringLiteral("fFACTHFAC"),
                              QStringLiteral("Create"), QStringLiteral("NumeroFactura"),
                              Fila.FieldByName(QStringLiteral("NumeroFactura"))->Value());
}

} // namespace qvn
