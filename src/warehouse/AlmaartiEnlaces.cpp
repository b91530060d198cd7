// The article master's links to the queries of the article (ConsultasMaestro.h):
// the apply routines' handlers refilter the rows they loaded; and to the
// article's usual customers and suppliers, their terms and the
// customer-article master.
#include "Almaarti.h"
#include "FichasArticulo.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/lists/Genevdet.h>
#include <genew/maestros/ConsultasMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/StdCtrls.h>

#include <algorithm>

namespace qvn {

namespace {

// The table is built on the first call and kept for the life of the program. A reference to that
// one list is returned, so the begin and end iterators that AbrirConsulta takes in separate calls
// belong to the same container. EntradasConsultas and AbrirConsulta both read it, which keeps the
// texts on offer and the texts recognised in step.
const QList<TConsultaMaestro> &ConsultasArticulo()
{
    using enum TValorConsulta;
    // The pairs couple a name with a TValorConsulta and not with a value, because the article is
    // known only when AbrirConsulta hands it over with the row. Where a form asks for a range of
    // articles, both ends take Codigo, so the range holds just that article. The order of the rows
    // is the order in which EntradasConsultas lists them.
    static const QList<TConsultaMaestro> consultas{
        {"Seguimiento de Artículos",
         "Seguimiento de Artículos",
         "fALMASART",
         {{"EditCodigoArticulo", Codigo}, {"EditDesdeFecha", Desde}, {"EditHastaFecha", Hasta}}},
        {"Consulta de Existencias",
         "Consulta de Existencias",
         "fALMACEXI",
         {{"EditDesdeArticulo", Codigo}, {"EditHastaArticulo", Codigo}}},
        {"Consulta de Detalle de Ofertas a Cliente",
         "Consulta de Detalle de Ofertas a Cliente",
         "fOCLIDOFE",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Solicitadas", Marcado},
          {"Ofertadas", Marcado},
          {"Aceptadas", Marcado},
          {"Denegadas", Marcado},
          {"Sustituidas", Marcado}},
         "pbAplicarClick",
         {{"PorFechaOferta", Marcado}}},
        {"Consulta de Detalle de Pedidos de Cliente",
         "Consulta de Pedidos de Cliente",
         "fPEDIDPED",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaEntrega", Marcado},
          {"Previstos", Marcado},
          {"Pendientes", Marcado},
          {"Terminados", Marcado},
          {"Anulados", Marcado}}},
        {"Consulta de Detalle de Albaranes a Cliente",
         "Consulta de Albaranes",
         "fFACTDALB",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFAlbaran", Desde},
          {"EditHastaFAlbaran", Hasta}},
         "pbAplicarClick",
         {{"PorFechaAlbaran", Marcado}, {"Pendientes", Marcado}, {"Facturados", Marcado}}},
        {"Consulta de Detalle de Ofertas de Proveedor",
         "Consulta de Detalle de Ofertas de Proveedor",
         "fOPRODOFE",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Ofertadas", Marcado},
          {"Aceptadas", Marcado},
          {"Denegadas", Marcado},
          {"PorFechaOferta", Marcado}}},
        {"Consulta de Detalle de Pedidos a Proveedor",
         "Consulta de Detalle de Pedidos a Proveedor",
         "fCCOMDPED",
         {{"EditDesdeArticulo", Codigo},
          {"EditHastaArticulo", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaEntrega", Marcado}, {"Previstos", Marcado}, {"Pendientes", Marcado}, {"Terminados", Marcado}}},
        {"Consulta de Detalle de Entradas de Proveedor",
         "Consulta de Entradas de Proveedor",
         "fCCOMCREC",
         {{"DesdeArticulo", Codigo},
          {"HastaArticulo", Codigo},
          {"DesdeFecha", Desde},
          {"HastaFecha", Hasta},
          {"PorFechaEntrada", Marcado},
          {"Pendientes", Marcado},
          {"Facturados", Marcado}}},
        {"Simulación de Costos por Pantalla",
         "Simulación de Costos por Pantalla",
         "fPRODVSUP",
         {{"EditCodigoArticulo", Codigo}}},
        {"Consulta de Disponibilidad de Componentes",
         "Consulta de Disponibilidad de Componentes",
         "fPRODCDIS",
         {{"EditCodigoArticulo", Codigo}, {"EditCantidad", Uno}}},
        {"Operaciones en Curso por Artículo",
         "Operaciones en Curso por Artículo",
         "fPRODOFAR",
         {{"EditCodigoArticulo", Codigo}}},
        {"Arbol de Componentes por Explosión",
         "Arbol de Componentes por Explosión",
         "fPRODOEXP",
         {{"EditCodigoArticulo", Codigo}},
         "EditCodigoArticuloClick"},
        {"Arbol de Componentes por Implosión",
         "Arbol de Componentes por Implosión",
         "fPRODOIMP",
         {{"EditCodigoArticulo", Codigo}},
         "EditCodigoArticuloClick"},
    };
    return consultas;
}

// Has no row in the table above, so it is shared as a constant by the method that lists the
// entries and the one that recognises them.
const QString CentroControl = QStringLiteral("Centro de Control");

// The customer-article master's form name.
const QString MaestroEspecificacionesCliente = QStringLiteral("fFACTECLA");

} // namespace

// Gives the table's entries in table order, with the Centro de Control last. These are the texts
// AbrirConsulta accepts.
QStringList TfALMAARTI::EntradasConsultas()
{
    QStringList entradas;
    // The texts carry accents and are stored as bytes, so they must be decoded as UTF-8 to match
    // what AbrirConsulta compares.
    for (const TConsultaMaestro &c : ConsultasArticulo())
        entradas << QString::fromUtf8(c.Entrada);
    return entradas << CentroControl;
}

// The day comes from the caller and not from the clock, so the same day gives the same range.
QPair<QString, QString> TfALMAARTI::RangoHabitual(const QDate &Hoy)
{
    return RangoUltimoAno(Hoy);
}

// The combo, its button, the shortcut buttons and the stock page's button for operations in
// progress all end here. It returns the form given by AbrirConsultaMaestro, or null. Null does not
// mean failure in every case, since the Centro de Control returns it even after the dashboard was
// shown.
TForm *TfALMAARTI::AbrirConsulta(const QString &Entrada)
{
    // An exact match on the whole text. The iterator may be the end one, as it is for the Centro
    // de Control, and must not be dereferenced before the check further down.
    const auto consulta = std::find_if(ConsultasArticulo().begin(), ConsultasArticulo().end(),
                                       [&Entrada](const TConsultaMaestro &c) { return Entrada == c.Entrada; });
    // Without a current row there is no article code to pass on.
    if (Table1->IsEmpty())
        return nullptr;
    const QString articulo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // This has to come before the check for an unknown entry: the Centro de Control has no row in
    // the table and would be dropped there.
    if (Entrada == CentroControl) {
        // Without the data module or the user's permission nothing opens and nothing is said. The
        // path goes in quotes, so a folder with spaces stays one argument, and no separator is
        // added, so DirectorioAplicacion must end with one. Article A100 travels as
        // "Var?CodigoArticulo=A100".
        if (ModuloDatos && ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                                 QStringLiteral("Centro de Control del Artículo")))
            MostrarDashboardQD(QStringLiteral("\"D=") + ParametrosAplicacion.DirectorioAplicacion +
                                   QStringLiteral("DashboardQD/Menus/MenuArticulo.xml\" R=1024x768"),
                               QStringLiteral("Var?CodigoArticulo=") + articulo);
        return nullptr;
    }
    // A text that matches no row, an empty one included, opens nothing.
    if (consulta == ConsultasArticulo().end())
        return nullptr;
    return AbrirConsultaMaestro(*consulta, articulo);
}

// Choosing an entry opens it at once, without waiting for the button.
void TfALMAARTI::cbAccesoConsultasChange(TComponent *)
{
    AbrirConsulta(cbAccesoConsultas->Text());
}

// Opens the entry already shown in the combo, which can't raise a change by being wanted a second
// time.
void TfALMAARTI::pbIrAConsultaClick(TComponent *)
{
    AbrirConsulta(cbAccesoConsultas->Text());
}

// The text must equal the table's entry letter for letter. If the row is renamed and this is not,
// the button finds nothing and stays silent.
void TfALMAARTI::pbConsultar_SeguimientoClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Seguimiento de Artículos"));
}

// Depends on the table's text in the same way as the button for the movements.
void TfALMAARTI::pbConsultar2_ExistenciasClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Consulta de Existencias"));
}

// LlamarPrograma receives no article, so the choice travels in the shared ArticuloFichaDesde and
// ArticuloFichaHasta, which have to be set before the listing is created.
void TfALMAARTI::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Both ends get the same code, so the range covers the current article alone.
    ArticuloFichaDesde = ArticuloFichaHasta = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    ImpresionDirectaListado = false;
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                               QStringLiteral("Listado de Fichas de Artículos")))
        return;
    TForm *listado = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fALMALFAR")), listado, QStringLiteral("fALMALFAR"),
                   QStringLiteral("Create"));
}

// Run it once, after the pages and the fields' edits exist: the edits are used without a null
// check, each run would narrow them by another 60, and the row for the prices is placed from the
// end of what the page already holds.
void TfALMAARTI::CrearEnlaces()
{
    // Makes a button whose click goes to a member function. The texts arrive as UTF-8 bytes
    // because of the accents in the hints.
    const auto boton = [this](const char *Nombre, const char *Caption, const char *Hint, TTabSheet *Pagina,
                              TBounds Limites, void (TfALMAARTI::*Manejador)(TComponent *)) {
        return Add<TSpeedButton>(Pagina, QString::fromUtf8(Nombre), Limites, [&](TSpeedButton &b) {
            b.SetCaption(QString::fromUtf8(Caption));
            b.SetHint(QString::fromUtf8(Hint));
            // The handler copies the member pointer, since it runs on a later click, when the
            // parameters of this helper no longer exist.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    // Beside the usual customer's and supplier's edits, made narrower for them.
    TTabSheet *comercial = Pagina(QStringLiteral("PagComercial"));
    // Besides returning a position, this narrows the edit by 60, the room for two buttons of 26
    // with a gap of 4 before each. An edit at 100 with width 200 shrinks to 140. The first button
    // then runs from 244 to 270 and the second from 274 to 300, where the edit used to end.
    const auto junto = [&](const char *Campo) {
        TControl *edit = ControlCampo(QString::fromUtf8(Campo));
        edit->SetWidth(edit->Width() - 60);
        return TBounds{edit->Left() + edit->Width() + 4, edit->Top(), 26, edit->Height()};
    };
    TBounds cliente = junto("CodigoCliente"), proveedor = junto("CodigoProveedor");
    // Both "..." buttons share one handler, which tells them apart by comparing Sender with this
    // member, so the member must keep the button created here.
    pbVer_ClienteHabitual = boton("pbVer_ClienteHabitual", "...", "Ver Otros Clientes habituales", comercial, cliente,
                                  &TfALMAARTI::VerClienteOProveedorHabitualClick);
    pbVer_ProveedorHabitual = boton("pbVer_ProveedorHabitual", "...", "Ver Otros Proveedores habituales", comercial,
                                    proveedor, &TfALMAARTI::VerClienteOProveedorHabitualClick);
    // One button's width, 26, plus the gap of 4 moves the same bounds on to the second button.
    cliente.Left += 30;
    proveedor.Left += 30;
    pbIrA_EspecificacionesClienteArticulo =
        boton("pbIrA_EspecificacionesClienteArticulo", "E", "Acceso al Maestro de Especificaciones Cliente-Artículo",
              comercial, cliente, &TfALMAARTI::pbIrA_EspecificacionesClienteArticuloClick);
    pbIrA_EspecificacionesProveedorArticulo = boton(
        "pbIrA_EspecificacionesProveedorArticulo", "E", "Acceso al Maestro de Especificaciones Proveedor-Artículo",
        comercial, proveedor, &TfALMAARTI::pbIrA_EspecificacionesProveedorArticuloClick);
    // After the average price, on the tariffs' title row.
    TTabSheet *precios = Pagina(QStringLiteral("PaginaPrecios"));
    const int y = FinPagina(QStringLiteral("PaginaPrecios")) - 4;
    // The second button starts at 548, which is 436 plus this width of 108 plus a gap of 4. A
    // longer caption here means moving the other one. Both share a handler that recognises this
    // one by Sender.
    pbVer_EspecificacionesPorProveedor =
        boton("pbVer_EspecificacionesPorProveedor", "Esp. Proveedor", "Ver Especificaciones del Artículo por Proveedor",
              precios, {436, y, 108, 25}, &TfALMAARTI::pbVerEspecificacionesClick);
    pbVer_EspecificacionesPorCliente =
        boton("pbVer_EspecificacionesPorCliente", "Esp. Cliente", "Ver Especificaciones del Artículo por Cliente",
              precios, {548, y, 100, 25}, &TfALMAARTI::pbVerEspecificacionesClick);
}

// The lists come from the recorded movements and receipts, not from the customer or supplier
// stored in the article. A sender other than the customer button gets the suppliers.
void TfALMAARTI::VerClienteOProveedorHabitualClick(TComponent *Sender)
{
    if (Table1->IsEmpty())
        return;
    const QString articulo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // Each line holds title, field and width, so the middle name has to be a column of the SELECT.
    // Both statements return Codigo and Nombre and can share it.
    const QString columnas = QStringLiteral("Código,Codigo,53\nNombre,Nombre,240");
    // The subquery collects the accounts, so a customer with many movements of the article still
    // appears once. The statement is plain text without parameters, which is why the code is put
    // in quotes by Entrecomillar.
    if (Sender == pbVer_ClienteHabitual)
        VerDetalleConsulta(QStringLiteral("Clientes del Artículo: ") + articulo,
                           QStringLiteral("SELECT Codigo, Nombre FROM CLIENTE WHERE Codigo IN (SELECT DISTINCT "
                                          "CodigoCuenta FROM MOVIMTO WHERE CodigoArticulo = ") +
                               Entrecomillar(articulo) + QStringLiteral(" AND TipoMovimiento = 'SV')"),
                           columnas, {});
    else
        VerDetalleConsulta(QStringLiteral("Proveedores del Artículo: ") + articulo,
                           QStringLiteral("SELECT Codigo, Nombre FROM PROVEEDR WHERE Codigo IN (SELECT DISTINCT "
                                          "CodigoProveedor FROM LENTRADA WHERE CodigoArticulo = ") +
                               Entrecomillar(articulo) + u')',
                           columnas, {});
}

// One method serves both sides: the sender picks the account field, the price field and the pair
// of tables, and the rest of the statement and the columns are common.
void TfALMAARTI::pbVerEspecificacionesClick(TComponent *Sender)
{
    if (Table1->IsEmpty())
        return;
    const bool proveedor = Sender == pbVer_EspecificacionesPorProveedor;
    const QString articulo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    const QString cuenta = proveedor ? QStringLiteral("CodigoProveedor") : QStringLiteral("CodigoCliente");
    const QString precio = proveedor ? QStringLiteral("PrecioCompra") : QStringLiteral("PrecioVenta");
    // The names built in here must be the ones the statement selects. For the supplier the first
    // line becomes "Proveedor,CodigoProveedor,53" and the price one "P.Compra,PrecioCompra,53".
    const QString columnas = (proveedor ? QStringLiteral("Proveedor") : QStringLiteral("Cliente")) + u',' + cuenta +
                             QStringLiteral(",53\nNombre,Nombre,150\nC.Altertvo,CodigoAlternativo,53\n"
                                            "Descripción,Descripcion,150\n") +
                             (proveedor ? QStringLiteral("P.Compra") : QStringLiteral("P.Venta")) + u',' + precio +
                             QStringLiteral(",53\nD1,DtoLinea1,20\nD2,DtoLinea2,20\nD3,DtoLinea3,20\n"
                                            "P.Neto,PrecioNeto,53");
    // The discounts are applied one after another and not added up. A price of 100 with 10, 5 and
    // 0 gives 100 * 0.90 * 0.95 * 1 = 85.50, where a sum of 15 would give 85. The inner join
    // leaves out terms whose customer or supplier is no longer in its master.
    const QString sentencia =
        QStringLiteral("SELECT E.") + cuenta + QStringLiteral(", T.Nombre, E.CodigoAlternativo, E.Descripcion, E.") +
        precio + QStringLiteral(", E.DtoLinea1, E.DtoLinea2, E.DtoLinea3, E.") + precio +
        QStringLiteral(" * (1 - (E.DtoLinea1 / 100)) * (1 - (E.DtoLinea2 / 100)) * (1 - (E.DtoLinea3 / 100)) AS "
                       "PrecioNeto FROM ") +
        (proveedor ? QStringLiteral("PROVARTI E JOIN PROVEEDR T") : QStringLiteral("CLIEARTI E JOIN CLIENTE T")) +
        QStringLiteral(" ON E.") + cuenta + QStringLiteral(" = T.Codigo WHERE E.CodigoArticulo = ") +
        Entrecomillar(articulo);
    VerDetalleConsulta((proveedor ? QStringLiteral("Especificaciones por Proveedor del Artículo: ")
                                  : QStringLiteral("Especificaciones por Cliente del Artículo: ")) +
                           articulo,
                       sentencia, columnas, {});
}

// Opens the master and leaves it on the row for this customer and article, or on a new row with
// both keys filled in. Failures of different kinds fall through to the single message at the end.
void TfALMAARTI::pbIrA_EspecificacionesClienteArticuloClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Zero stands for no usual customer. The master's key needs both codes, so there is nothing to
    // look for without one.
    const int cliente = Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger();
    if (cliente == 0) {
        MensajeAviso(QStringLiteral("¡Debe definir previamente un Cliente Habitual!"));
        return;
    }
    const QString articulo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    // Null when the form is not registered in this program. That is no error here, as the method
    // carries on to the closing message.
    const TFormClass clase = ClaseFormRegistrada(MaestroEspecificacionesCliente);
    // Permission is asked only when the master exists here. Otherwise the user would get a silent
    // return and not the message that names the application to use.
    if (clase && ModuloDatos &&
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Maestro de Especificaciones Cliente-Artículo")))
        return;
    try {
        TForm *form = nullptr;
        if (clase)
            LlamarPrograma(clase, form, MaestroEspecificacionesCliente);
        // LlamarPrograma may leave the form null, and a form may lack a Table1 of this type. In
        // both cases the table is null and the closing message is shown.
        auto *tabla = form ? dynamic_cast<TQVNTable *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
        if (tabla) {
            // The values must follow the order of the names in the key. When the row is found the
            // table is already on it and nothing else is needed.
            if (!tabla->Locate(QStringLiteral("CodigoCliente;CodigoArticulo"), QVariantList{cliente, articulo})) {
                MensajeInformacion(QStringLiteral("No existe el registro en el Maestro de Especificaciones "
                                                  "Cliente-Artículo. Pulse aceptar para darlo de alta."));
                // The new row is left unposted with its two keys set, so the user completes the
                // terms and saves or cancels it in the master itself.
                tabla->Append();
                tabla->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(cliente);
                tabla->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(articulo);
                if (auto *edit = dynamic_cast<TControl *>(form->FindComponent(QStringLiteral("EditCodigoArticulo"))))
                    edit->SetFocus();
            }
            // Leaves for a found row and for a new one alike, so the warning below is kept for the
            // cases where the master could not be used.
            return;
        }
    } catch (const std::exception &) {
        // Said below, as when the master is not in this program.
    }
    MensajeAviso(QStringLiteral("¡Imposible ejecutar el Maestro de Especificaciones Cliente-Artículo!. Inténtelo con "
                                "la aplicación de Facturación."));
}

// Opens no form. It asks for a usual supplier when the article has none and otherwise names the
// application that has the master.
void TfALMAARTI::pbIrA_EspecificacionesProveedorArticuloClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    if (Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger() == 0)
        MensajeAviso(QStringLiteral("¡Debe definir previamente un Proveedor Habitual!"));
    else
        MensajeAviso(QStringLiteral("¡Imposible ejecutar el Maestro de Especificaciones Proveedor-Artículo!. "
                                    "Inténtelo con la aplicación de Cartera de Compras."));
}

} // namespace qvn
