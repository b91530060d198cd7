/*
 * Lists customer quotations by ranges and state, and shows one quotation's revision history in the
 * same form. The base form is built from a description of boxes, ranges and columns; this class
 * supplies the SQL and its values, then works on each row: the totals text is split into amounts,
 * the state boxes decide whether the row is accepted, and the state gives its colour. The history
 * is opened by a free function that presets the ranges, sets VerSoloRevisionesOferta and applies
 * the query, and that flag makes the statement add the revisions through a UNION.
 */
#include "Oclicofe.h"

#include "EstadosConsulta.h"
#include "Oclimodu.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Each situation box and the global state it shows.
const TCajasEstado Situaciones = {{"Solicitadas", EstadoOferta::Solicitada},
                                  {"Ofertadas", EstadoOferta::Ofertada},
                                  {"Sustituidas", EstadoOferta::Sustituida},
                                  {"Resueltas", EstadoOferta::Resuelta}};

// The columns of one quotation row, from the header and the totals function;
// Revisiones the count of its revisions, ConRevisiones its mark. Each part of
// a UNION binds its own values (Sufijo).
QString ColumnasSentencia(const QString &Revisiones, const QString &ConRevisiones, bool EnMonedaBase,
                          const QString &Sufijo)
{
    // In base currency every row shows the same bound abbreviation, cast to give the column a
    // definite type; otherwise each quotation's own currency is looked up.
    const QString moneda = EnMonedaBase
                               ? QStringLiteral("CAST(:MonedaBase") + Sufijo + QStringLiteral(" AS VARCHAR(10))")
                               : QStringLiteral("(SELECT M.Abreviatura FROM MONEDA M WHERE M.Codigo = O.CodigoMoneda)");
    // BaseImponible and TotalOferta are only typed zeros here: CompletarFila replaces them with
    // amounts taken from the TotalesOferta text. The alias O is used by the conditions and by the
    // analysis groups' link, so it must keep its name.
    return QStringLiteral("SELECT O.NumeroOferta, O.FechaOferta, O.FechaSolicitud, O.CodigoCliente, O.Nombre, "
                          "O.SuReferencia, O.CodigoMoneda, O.EstadoGlobal, O.TipoEmbalaje, O.PesoNeto, "
                          "O.NumeroBultos, O.PesoBruto, O.NumeroOfertaOrigen, ") +
           moneda +
           QStringLiteral(" AS AbreviaturaMoneda, dbo.fnZembro_CalculaTotalesOferta(O.NumeroOferta, :Opciones") +
           Sufijo +
           QStringLiteral(") AS TotalesOferta, CAST(0 AS FLOAT) AS BaseImponible, CAST(0 AS FLOAT) AS TotalOferta, ") +
           Revisiones + QStringLiteral(" AS Revisiones, ") + ConRevisiones +
           QStringLiteral(" AS OfertaConRevisiones FROM OFERTA O");
}

} // namespace

const TMetaClass &TfOCLICOFE::StaticMetaClass()
{
    // Built once, on the first call. It ties the handler's name to the method on top of what the
    // base class's metadata holds.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfOCLICOFE"), &TFormConsultaVentas::StaticMetaClass())
            .Method(QStringLiteral("VerRevisionesdeOfertaClick"), &TfOCLICOFE::VerRevisionesdeOfertaClick);
    return meta;
}

TfOCLICOFE::TfOCLICOFE(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fOCLICOFE"))
{
    // The two request-date boxes are reached through the pointers handed over here, so they can be
    // used only after this call. The names under Situaciones must match those of the constant
    // above, because Acepta finds each box by name.
    CrearConsulta(
        {.Titulo = "Consulta de Ofertas a Cliente",
         .Fecha = "Oferta",
         .Numero = "Oferta",
         .NombreNumero = "Oferta",
         .CampoClave = "NumeroOferta",
         .OtrosRangos = {{"FSolicitud", "Desde F.Solicitud", &EditDesdeFSolicitud, &EditHastaFSolicitud, 10,
                          "01/01/1990", "31/12/9940", 80}},
         .Ordenes = {{"PorCliente", "Por Cliente", "CodigoCliente;FechaOferta;NumeroOferta"},
                     {"PorFechaOferta", "Por Fecha Oferta", "FechaOferta;NumeroOferta"},
                     {"PorNumeroOferta", "Por Nº Oferta", "NumeroOferta"},
                     {"PorFechaSolicitud", "Por Fecha Solicitud", "FechaSolicitud;NumeroOferta"}},
         .Situaciones = {{{"Solicitadas", "Solicitadas", true},
                          {"Ofertadas", "Ofertadas", true},
                          {"Sustituidas", "Sustituidas", false},
                          {"Resueltas", "Resueltas", false}}},
         .Totales = {{"BaseImponible", "Total B.Imponible"}, {"TotalOferta", "Total Ofertas"}},
         .Pie = {},
         .Columnas =
             "N.Oferta,NumeroOferta,60\nRev.,OfertaConRevisiones,30\nF.Oferta,FechaOferta,75\n"
             "F.Solicitud,FechaSolicitud,75\nCliente,CodigoCliente,55\nNombre,Nombre,180\nMon,AbreviaturaMoneda,40\n"
             "B.Imponible,BaseImponible,85\nTotal Oferta,TotalOferta,85\nSu Referencia,SuReferencia,110\n"
             "Estado Global,EstadoGlobal,80\nT.Embalaje,TipoEmbalaje,80\nP.Neto,PesoNeto,60\n"
             "N.Bultos,NumeroBultos,60\nP.Bruto,PesoBruto,60\nN.Oferta Origen,NumeroOfertaOrigen,95",
         .Listado = "C.Ofertas",
         .TituloListado = "Consulta de Ofertas",
         .Acceso = "pbAccederA_IntroduccionOfertas",
         .TituloAcceso = "&Oferta",
         .AyudaAcceso = "Acceso a la Introducción de Ofertas",
         .Detalle = "VerDetalledeOferta1",
         .TituloDetalle = "&Ver Detalle de Oferta",
         .NombreFecha = "FOferta"},
        QStringLiteral("Oferta"));
    // Replaces the wide request-date limits given above with the current year: in 2025, 01/01/2025
    // to 31/12/2025.
    const QString anio = QString::number(Clock::Today().year());
    EditDesdeFSolicitud->SetText(QStringLiteral("01/01/") + anio);
    EditHastaFSolicitud->SetText(QStringLiteral("31/12/") + anio);
    // The history's item follows the detail's.
    auto *revisiones = Add<TMenuItem>(QStringLiteral("VerRevisionesdeOferta1"));
    revisiones->SetCaption(QStringLiteral("Ver Historial de Revisiones de la Oferta"));
    revisiones->SetOnClick([this](TComponent *S) { VerRevisionesdeOfertaClick(S); });
    auto *detalle = dynamic_cast<TMenuItem *>(FindComponent(QStringLiteral("VerDetalledeOferta1")));
    // The detail item is found by the name given as Detalle in the description, so renaming one
    // means renaming the other.
    PopupMenu1->Insert(PopupMenu1->IndexOf(detalle) + 1, revisiones);
}

// The base form's checks run first and the first failure stops the rest. Sentencia converts these
// two texts to dates without checking them again.
bool TfOCLICOFE::ValidacionRangoOK()
{
    return TFormConsultaVentas::ValidacionRangoOK() &&
           EsFechaValida(EditDesdeFSolicitud->Text(), QStringLiteral("Desde Fecha Solicitud")) &&
           EsFechaValida(EditHastaFSolicitud->Text(), QStringLiteral("Hasta Fecha Solicitud"));
}

// Ties the customer analysis group to a column of the main query, through its alias O.
QString TfOCLICOFE::EnlaceGruposAnalisis() const
{
    return QStringLiteral("CLIENTE=O.CodigoCliente");
}

// Builds the text and its values side by side: each named parameter in the text needs its entry in
// Valores, and the optional ones are added under the same conditions as the text that uses them.
TSentenciaConsulta TfOCLICOFE::Sentencia(const TRangosConsultaVentas &Rangos)
{
    TSentenciaConsulta s;
    const bool enMonedaBase = ValoracionEnMonedaBase->Checked();
    // Counts the quotations that name this one as their origin; it serves both as a column and
    // inside the mark's condition.
    const QString revisiones =
        QStringLiteral("(SELECT COUNT(NumeroOferta) FROM OFERTA WHERE NumeroOfertaOrigen = O.NumeroOferta)");
    // A revision, or a quotation with revisions, is marked; nothing is inside the history.
    const QString marca = VerSoloRevisionesOferta ? QStringLiteral("CAST('' AS VARCHAR(1))")
                                                  : QStringLiteral("CASE WHEN O.NumeroOfertaOrigen <> 0 OR ") +
                                                        revisiones + QStringLiteral(" <> 0 THEN '*' ELSE '' END");
    // The empty suffix gives this part the plain names :Opciones and :MonedaBase. The analysis
    // groups' join has to come before WHERE, and their condition is added after the ranges.
    s.Texto = ColumnasSentencia(revisiones, marca, enMonedaBase, {}) + Rangos.JoinGruposAnalisis +
              QStringLiteral(
                  " WHERE O.NumeroOferta >= :DesdeNumero AND O.NumeroOferta <= :HastaNumero AND O.CodigoCliente >= "
                  ":DesdeCliente AND O.CodigoCliente <= :HastaCliente AND O.FechaOferta >= :DesdeFecha AND "
                  "O.FechaOferta <= :HastaFecha AND O.FechaSolicitud >= :DesdeFSolicitud AND O.FechaSolicitud <= "
                  ":HastaFSolicitud");
    if (!Rangos.WhereGruposAnalisis.isEmpty())
        s.Texto += QStringLiteral(" AND ") + Rangos.WhereGruposAnalisis;
    // The history adds the origin's revisions, whatever their dates and customers.
    if (VerSoloRevisionesOferta)
        s.Texto += QStringLiteral(" UNION ") +
                   ColumnasSentencia(QStringLiteral("0"), marca, enMonedaBase, QStringLiteral("Revisiones")) +
                   QStringLiteral(" WHERE O.NumeroOfertaOrigen = :Origen");
    // Both parts of a UNION receive the same option, chosen by the same box as the currency
    // abbreviation.
    const QString opciones = enMonedaBase ? QStringLiteral("EnMonedaBase") : QString();
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    // The number texts are trimmed and converted here; one that is not a number would become 0
    // without any error.
    s.Valores = {{QStringLiteral("Opciones"), opciones},
                 {QStringLiteral("DesdeNumero"), Rangos.DesdeNumero.trimmed().toLongLong()},
                 {QStringLiteral("HastaNumero"), Rangos.HastaNumero.trimmed().toLongLong()},
                 {QStringLiteral("DesdeCliente"), Rangos.DesdeCliente.trimmed().toLongLong()},
                 {QStringLiteral("HastaCliente"), Rangos.HastaCliente.trimmed().toLongLong()},
                 {QStringLiteral("DesdeFecha"), fecha(Rangos.DesdeFecha)},
                 {QStringLiteral("HastaFecha"), fecha(Rangos.HastaFecha)},
                 {QStringLiteral("DesdeFSolicitud"), fecha(EditDesdeFSolicitud->Text())},
                 {QStringLiteral("HastaFSolicitud"), fecha(EditHastaFSolicitud->Text())}};
    // The first pass adds at most MonedaBase, since Opciones is already in the list. A history in
    // base currency therefore adds MonedaBase, OpcionesRevisiones and MonedaBaseRevisiones; an
    // ordinary query in the quotations' currencies adds nothing.
    for (const QString &sufijo :
         VerSoloRevisionesOferta ? QStringList{{}, QStringLiteral("Revisiones")} : QStringList{{}}) {
        if (!sufijo.isEmpty())
            s.Valores.append({QStringLiteral("Opciones") + sufijo, opciones});
        if (enMonedaBase)
            s.Valores.append({QStringLiteral("MonedaBase") + sufijo, SesionAplicacion.AbreviaturaMonedaBase});
    }
    // In the history both number limits hold the origin, so the lower one is enough to find its
    // revisions.
    if (VerSoloRevisionesOferta)
        s.Valores.append({QStringLiteral("Origen"), Rangos.DesdeNumero.trimmed().toLongLong()});
    return s;
}

// These names do double duty: they are the columns to fill and the keys looked up in the totals
// text, so they must agree with both.
QStringList TfOCLICOFE::CamposCompletados() const
{
    return {QStringLiteral("BaseImponible"), QStringLiteral("TotalOferta")};
}

// The database function returns both amounts in a single text, so it is called once for a row and
// the amounts are picked out here.
void TfOCLICOFE::CompletarFila(TDataSet &Fila)
{
    const QString totales = Fila.FieldByName(QStringLiteral("TotalesOferta"))->AsString();
    for (const QString &campo : CamposCompletados())
        Fila.FieldByName(campo)->SetValue(ImporteTotales(totales, campo).ToVariant());
}

// The SQL has no condition on the state, so the boxes take effect here, row by row. A state
// missing from Situaciones is left out whatever is checked.
bool TfOCLICOFE::Acepta(TDataSet &Fila) const
{
    return EstadoMarcado(*this, Situaciones, Fila.FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
}

QColor TfOCLICOFE::ColorFila(TDataSet &Fila) const
{
    return ColorEstadoOferta(Fila.FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
}

// The left join keeps lines whose article code is not in ARTICULO; they show no alternative code.
QString TfOCLICOFE::SentenciaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("SELECT T1.Linea, T1.CodigoArticulo, T2.CodigoAlternativo, T1.Descripcion, T1.Cantidad, "
                          "T1.Precio, T1.Importe, T1.Estado FROM LOFERTA T1 LEFT OUTER JOIN ARTICULO T2 ON "
                          "T1.CodigoArticulo = T2.Codigo WHERE NumeroOferta = ") +
           Entrecomillar(Fila.FieldByName(QStringLiteral("NumeroOferta"))->AsString());
}

QString TfOCLICOFE::TituloVentanaDetalle(TDataSet &Fila) const
{
    return QStringLiteral("Detalle de la Oferta: ") + Fila.FieldByName(QStringLiteral("NumeroOferta"))->AsString() +
           QStringLiteral(" de Fecha: ") + Fila.FieldByName(QStringLiteral("FechaOferta"))->DisplayText();
}

// Each entry is a title, a field and a width. The fields must be among the columns that
// SentenciaDetalle selects.
const char *TfOCLICOFE::ColumnasDetalle() const
{
    return "Lín,Linea,25\nArticulo,CodigoArticulo,75\nC.Alternativo,CodigoAlternativo,75\nDescripción,Descripcion,200\n"
           "Cantidad,Cantidad,47\nPrecio,Precio,47\nImporte,Importe,64\nEstado,Estado,51";
}

void TfOCLICOFE::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Ofertas a Cliente"), QStringLiteral("fOCLIOFER"), {},
                              QStringLiteral("NumeroOferta"),
                              Fila.FieldByName(QStringLiteral("NumeroOferta"))->Value());
}

// Does nothing when the query is closed or empty, as there is no current row to take the number
// from, or when MDOfertas is null.
void TfOCLICOFE::VerRevisionesdeOfertaClick(TComponent *)
{
    if (ClientDataSet1->Active() && !ClientDataSet1->IsEmpty() && MDOfertas)
        MDOfertas->VerHistorialRevisionesOferta(
            ClientDataSet1->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(), QStringLiteral("Tag1"));
}

// Opens the query form, narrows it to one origin and runs it. The settings must all be in place
// before the last call, which builds the statement from them.
void AbrirHistorialRevisionesOferta(const THistorialRevisiones &Historial)
{
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOCLICOFE")), abierto, QStringLiteral("fOCLICOFE"),
                   Historial.Opciones);
    // The cast gives null both when no form was opened and when it is of another class; either way
    // there is nothing to set up.
    auto *consulta = dynamic_cast<TfOCLICOFE *>(abierto);
    if (!consulta)
        return;
    const QString origen = QString::number(Historial.NumeroOfertaOrigen);
    // The customer range is opened wide and the lower dates go back to those of the history, so
    // that the origin itself passes the first part of the query. The revisions need no such care,
    // since the second part filters by origin alone.
    consulta->EditDesdeCliente->SetText(QStringLiteral("0"));
    consulta->EditHastaCliente->SetText(QStringLiteral("999999999"));
    consulta->EditDesdeFecha->SetText(DateToStr(Historial.FechaOferta));
    consulta->EditDesdeFSolicitud->SetText(DateToStr(Historial.FechaSolicitud));
    consulta->EditDesdeNumero->SetText(origen);
    consulta->EditHastaNumero->SetText(origen);
    consulta->Opcion(QStringLiteral("PorNumeroOferta"))->SetChecked(true);
    // The ranges stay as the history set them.
    consulta->PanelRango->SetEnabled(false);
    // Sentencia reads this flag, so it has to be set before the query is applied; otherwise only
    // the origin would be listed.
    consulta->VerSoloRevisionesOferta = true;
    // Acepta filters the history too, so every box is checked to keep, for instance, replaced
    // quotations from dropping out.
    for (const auto &[caja, estado] : Situaciones)
        consulta->Situacion(QString::fromLatin1(caja))->SetChecked(true);
    consulta->SetCaption(QStringLiteral("Consulta de Ofertas a Cliente (Historial de Revisiones de la Oferta N. ") +
                         origen + u')');
    consulta->pbAplicarClick(nullptr);
}

} // namespace qvn
