/*
 * Loads, edits and paints the terms between one analysis group and the groups of the opposite
 * category. The two category names are read at construction, and ModoArticulo() then decides which
 * belongs to the master and which to the rows, so the titles, filters and load statement follow
 * the mode. Saving does not: it takes the customer group first in either mode. Values travel from
 * GACLIART into Temporal by a single INSERT, and from the edited Temporal row back through
 * Especificacion, after which the row's flag is read again because the cell colours depend on it.
 */
#include "Factcefa.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Redondeo.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/maestros/DeclaracionMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/EspecificacionesCliente.h>

namespace qvn {

// The field names here must match the column list in SentenciaCarga, the grid columns and the
// names EscribirFila copies. Codigo is the primary index, so a group can appear in one row only.
// It admits 20 characters, more than the head table's group columns, which is why EscribirFila
// checks the length.
const QString EstructuraEspecificacionesGrupos = QStringLiteral("Tabla Temporal\r\n"
                                                                "/C/1/Codigo/ftString/20/*\r\n"
                                                                "/C/2/Descripcion/ftString/100/\r\n"
                                                                "/C/3/CuentaVentas/ftString/10/\r\n"
                                                                "/C/4/PrecioVenta/ftFloat/0/\r\n"
                                                                "/C/5/DtoLinea1/ftFloat/0/\r\n"
                                                                "/C/6/DtoLinea2/ftFloat/0/\r\n"
                                                                "/C/7/DtoLinea3/ftFloat/0/\r\n"
                                                                "/C/8/HayEspecificacion/ftString/2/\r\n"
                                                                "/C/9/HayEspecificacionRango/ftString/2/\r\n"
                                                                "/C/10/Comision/ftFloat/0/\r\n"
                                                                "/C/11/RangosPorLoteOptimo/ftString/2/\r\n"
                                                                "/I/1/<Primary>/Codigo");

namespace {

// The group columns of GACLIART hold 10 characters.
constexpr int LongitudGrupo = 10;

} // namespace

// The components are created here and not by the base constructor, because virtual calls made
// while the base is being built would not reach this class's table names and keys.
TfFACTCEFA::TfFACTCEFA(TComponent *AOwner) : TFormEspecificacionRejilla(AOwner, QStringLiteral("fFACTCEFA"))
{
    SetCaption(QStringLiteral("Especificaciones de Grupos de Análisis Cliente-Artículo"));
    if (ModuloDatos) {
        CategoriaCliente = ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Cliente"));
        CategoriaArticulo = ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Articulo"));
    }
    CrearComponentes();
    // Codigo has to stay first, since Titulos renames column 0 with the category of the rows. The
    // titles contain accented letters, hence the conversion from UTF-8.
    const struct
    {
        const char *campo, *titulo;
    } columnas[] = {
        {"Codigo", "G.A.Artículo"},     {"Descripcion", "Descripción"}, {"PrecioVenta", "P.Venta"},
        {"DtoLinea1", "%Dto.1"},        {"DtoLinea2", "%Dto.2"},        {"DtoLinea3", "%Dto.3"},
        {"CuentaVentas", "Cta.Ventas"}, {"Comision", "Comisión"},       {"RangosPorLoteOptimo", "RLO"},
    };
    for (const auto &c : columnas) {
        TColumn *columna = DBGrid1->Columns().Add();
        columna->SetFieldName(QString::fromUtf8(c.campo));
        columna->Title().SetCaption(QString::fromUtf8(c.titulo));
        if (columna->FieldName() == u"RangosPorLoteOptimo")
            columna->SetPickList(ValoresSiNo());
        // A description of 100 characters would push the values out of sight.
        if (columna->FieldName() == u"Descripcion")
            columna->SetWidth(260);
    }
    QFont negrita = LBMaestro->Font();
    negrita.setBold(true);
    LBMaestro->SetFont(negrita);
}

QString TfFACTCEFA::EstructuraTemporal() const
{
    return EstructuraEspecificacionesGrupos;
}

// Customer first, the same order as the Cliente and Articulo parameters; swapping them would store
// each group in the other's column.
QPair<QString, QString> TfFACTCEFA::CamposClave() const
{
    return {QStringLiteral("GrupoAnalisisCliente"), QStringLiteral("GrupoAnalisisArticulo")};
}

QString TfFACTCEFA::CategoriaMaestro() const
{
    return ModoArticulo() ? CategoriaArticulo : CategoriaCliente;
}

QString TfFACTCEFA::CategoriaFilas() const
{
    return ModoArticulo() ? CategoriaCliente : CategoriaArticulo;
}

// With Filas true the search covers the groups listed in the grid, with false those the master can
// take. In article mode, false therefore gives the article category and true the customer one.
QString TfFACTCEFA::FiltroBusqueda(bool Filas) const
{
    return QStringLiteral("CategoriaGrupo = ") + Literal(Filas ? CategoriaFilas() : CategoriaMaestro());
}

void TfFACTCEFA::Titulos(bool Ventana)
{
    const QString A = CategoriaArticulo, C = CategoriaCliente;
    if (Ventana && ModoArticulo())
        SetCaption(QStringLiteral("Especificaciones por ") + A + QStringLiteral(" de Artículo - ") + C +
                   QStringLiteral(" de Cliente"));
    else if (Ventana)
        SetCaption(QStringLiteral("Especificaciones por ") + C + QStringLiteral(" de Cliente - ") + A +
                   QStringLiteral(" de Artículo"));
    // Label, first column and filter are renewed on every call, even when Ventana is false and the
    // window caption stays as it is.
    LBMaestro->SetCaption(CategoriaMaestro());
    DBGrid1->Columns().Items(0)->Title().SetCaption(CategoriaFilas());
    // The master steps through the groups of its category only.
    Maestro->SetFilter(FiltroBusqueda(false));
    // An exception from switching the filter on is dropped, so the titles already set remain and
    // the caller carries on.
    try {
        Maestro->SetFiltered(true);
    } catch (...) {
    }
}

bool TfFACTCEFA::MaestroValido(const QString &Codigo)
{
    // FindKey also moves Maestro to the record found, and the description below is read from
    // there. The warning names the category through the label, so Titulos must have run for the
    // current mode.
    if (!Maestro->FindKey({Codigo})) {
        MensajeAviso(QStringLiteral("¡No existe el ") + LBMaestro->Caption() + u'!');
        return false;
    }
    EditDescripcionMaestro->SetText(Maestro->FieldByName(QStringLiteral("Descripcion"))->AsString());
    return true;
}

QString TfFACTCEFA::SentenciaCarga(const QString &Codigo) const
{
    const QString M = Literal(Codigo);
    // Joins the fixed master code to the outer row G. The head table and the band table are both
    // aliased GA in their subqueries, so this one condition serves both.
    const QString par = ModoArticulo() ? QStringLiteral("GA.GrupoAnalisisArticulo = ") + M +
                                             QStringLiteral(" AND GA.GrupoAnalisisCliente = G.Codigo")
                                       : QStringLiteral("GA.GrupoAnalisisCliente = ") + M +
                                             QStringLiteral(" AND GA.GrupoAnalisisArticulo = G.Codigo");
    const auto valor = [&](const QString &X) {
        return QStringLiteral("(SELECT GA.") + X + QStringLiteral(" FROM GACLIART GA WHERE ") + par + u')';
    };
    // Keeps a stored value only if it passes Prueba, otherwise gives Resto. A pair without a head
    // row yields NULL, and NULL <> 0 is not true in SQL, so it also takes the ELSE: a stored
    // DtoLinea1 of 5 loads as 5, while NULL or 0 loads as 0.
    const auto caso = [&](const char *X, const QString &Prueba, const QString &Resto) {
        const QString v = valor(QString::fromUtf8(X));
        return QStringLiteral("CASE   WHEN ") + v + Prueba + QStringLiteral(" THEN ") + v + QStringLiteral("   ELSE ") +
               Resto + QStringLiteral(" END as ") + QString::fromUtf8(X);
    };
    // The values are matched to the INSERT columns by position, so any change of order here must
    // be repeated in the column list below.
    QStringList valores{caso("CuentaVentas", QStringLiteral(" <> ''"), QStringLiteral("''"))};
    for (const char *x : {"PrecioVenta", "DtoLinea1", "DtoLinea2", "DtoLinea3", "Comision"})
        valores << caso(x, QStringLiteral(" <> 0"), QStringLiteral("'0'"));
    // Without a head row this subquery returns NULL, which ISNULL turns into NO. The band count
    // needs no such guard, as COUNT gives 0 when nothing matches.
    valores << QStringLiteral("ISNULL((SELECT ") + SentenciaHayEspecificacion(QStringLiteral("GA"), true) +
                   QStringLiteral(" FROM GACLIART GA WHERE ") + par + QStringLiteral("), 'NO')")
            << QStringLiteral("CASE WHEN (SELECT COUNT(*) FROM GACLIARR GA WHERE ") + par +
                   QStringLiteral(") > 0 THEN 'SI' ELSE 'NO' END")
            << caso("RangosPorLoteOptimo", QStringLiteral(" <> ''"), QStringLiteral("'NO'"));
    // Selecting from GRANALIS rather than from the terms gives a row to groups with nothing agreed
    // yet, so that they can be filled in.
    return QStringLiteral("INSERT INTO ") + TablaTemporalGeneral() +
           QStringLiteral(" (Codigo, Descripcion,   CuentaVentas, PrecioVenta, DtoLinea1, DtoLinea2, DtoLinea3, "
                          "Comision,   HayEspecificacion, HayEspecificacionRango, RangosPorLoteOptimo) "
                          "SELECT G.Codigo, G.Descripcion, ") +
           valores.join(QStringLiteral(", ")) + QStringLiteral(" FROM GRANALIS G WHERE G.CategoriaGrupo =  ") +
           Literal(CategoriaFilas()) + QStringLiteral(" ORDER BY G.Codigo ");
}

void TfFACTCEFA::CargarFilas(const QString &Codigo)
{
    const QString resultado = EjecutarSentenciaADOSQL(SentenciaCarga(Codigo));
    // Failure is recognised by the returned text's prefix and only warned about; nothing is thrown
    // to the caller.
    if (resultado.startsWith(QLatin1String("Error")))
        MensajeAviso(resultado);
}

// A group of another category (or none) leaves the row in the grid only.
bool TfFACTCEFA::ParejaExiste(const QString &Cliente, const QString &Articulo)
{
    const auto existe = [](const QString &Codigo, const QString &Categoria) {
        return !EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM GRANALIS WHERE Codigo = ") + Literal(Codigo) +
                                         QStringLiteral(" AND CategoriaGrupo = ") + Literal(Categoria),
                                     ConexionDatabase)
                    .trimmed()
                    .isEmpty();
    };
    // The customer group is checked against the customer category in both modes, because the pair
    // arrives customer first whichever side is the master.
    return existe(Cliente, CategoriaCliente) && existe(Articulo, CategoriaArticulo);
}

// The values as typed, without an article to compare with; a zero is no value.
void TfFACTCEFA::EscribirFila(const QString &Cliente, const QString &Articulo)
{
    // A longer code would be cut by the column into the code of another group.
    if (Cliente.size() > LongitudGrupo || Articulo.size() > LongitudGrupo)
        throw Exception(QStringLiteral("Código de grupo demasiado largo"));
    const auto [campoCliente, campoArticulo] = CamposClave();
    // Emptiness means a new pair only while Especificacion is restricted to the current one; with
    // other rows in it, Edit would overwrite another pair's terms.
    if (Especificacion->IsEmpty())
        Especificacion->Append();
    else
        Especificacion->Edit();
    Especificacion->FieldByName(campoCliente)->SetAsString(Cliente);
    Especificacion->FieldByName(campoArticulo)->SetAsString(Articulo);
    for (const char *nombre :
         {"PrecioVenta", "DtoLinea1", "DtoLinea2", "DtoLinea3", "CuentaVentas", "Comision", "RangosPorLoteOptimo"}) {
        TField *campo = Especificacion->FieldByName(QString::fromUtf8(nombre));
        const TField *celda = Temporal->FieldByName(QString::fromUtf8(nombre));
        // Cleared first so that a null cell removes the value stored before.
        campo->Clear();
        if (!celda->IsNull())
            campo->SetAsString(celda->AsString());
        // The load shows a missing number as 0, so saving an untouched cell would otherwise store
        // 0 where there was null. A discount of 5 is kept, 0 becomes null, and text fields skip
        // the test.
        if (campo->DataType() == TFieldType::ftFloat && !campo->IsNull() && EsCero(campo->AsBCD()))
            campo->Clear();
    }
    Especificacion->Post();
    // Must follow Post, since it judges the head row as just saved. A pair with bands keeps its
    // head row even without values.
    EliminarCabeceraVacia(Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString() == u"SI");
    // Asked of the database after the possible deletion. If the head row has gone, no row comes
    // back and the flag becomes empty instead of NO, which DibujarCelda treats alike because it
    // compares with SI.
    const QString hay =
        EjecutarSentenciaSQL(QStringLiteral("SELECT ") + SentenciaHayEspecificacion(QStringLiteral("GA"), true) +
                                 QStringLiteral(" FROM GACLIART GA  WHERE GA.GrupoAnalisisCliente = ") +
                                 Literal(Cliente) + QStringLiteral(" AND GA.GrupoAnalisisArticulo = ") +
                                 Literal(Articulo),
                             ConexionDatabase)
            .trimmed();
    if (hay.startsWith(QLatin1String("Error")))
        throw Exception(hay);
    // Temporal must already be in an edit state here; posting it is left to the caller.
    Temporal->FieldByName(QStringLiteral("HayEspecificacion"))->SetAsString(hay);
}

void TfFACTCEFA::DibujarCelda(const QRect &Rect, TColumn *Column)
{
    TCanvas &lienzo = DBGrid1->Canvas();
    const QString nombre = Column->Field()->FieldName();
    const bool cabecera = nombre == u"Codigo" || nombre == u"Descripcion";
    // Red marks the value cells of a pair with terms, blue the code and description of a pair with
    // bands, so a pair with both shows both colours. The flags come from Temporal's current
    // record, which must be the row being painted, and the colour must be set before the text is
    // drawn.
    if (!cabecera && Temporal->FieldByName(QStringLiteral("HayEspecificacion"))->AsString() == u"SI")
        lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    else if (cabecera && Temporal->FieldByName(QStringLiteral("HayEspecificacionRango"))->AsString() == u"SI")
        lienzo.Font().SetColor(ColorMejorado(QColor(0x00, 0x00, 0xFF)));
    DibujarTexto(Rect, Column, Column->Field()->DisplayText());
}

void TfFACTCEFA::MensajeEstado(const QString &Texto)
{
    MensajeStatusBar(StatusBar1, Texto);
    // Painted at once, since a long load or column command would otherwise hold back the text
    // until it ended. ProcessMessages also dispatches pending user events, so other handlers can
    // run in the middle of the operation.
    StatusBar1->repaint();
    Application().ProcessMessages();
}

void TfFACTCEFA::Progreso(const QString &Funcion, const QString &Texto)
{
    // OFF ends the progress by blanking the status bar, whatever Texto holds; other values of
    // Funcion just show the text.
    MensajeEstado(Funcion == u"OFF" ? QString() : Texto);
}

} // namespace qvn
