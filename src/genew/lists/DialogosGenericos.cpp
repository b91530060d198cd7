/*
 * Runs the generic modal dialogs, which take their setup and data as text and give the answer back
 * as text. The list and range dialogs load the data into a temporary table shown in a grid, then
 * read the table back after the user accepts; the record dialog turns its definitions into a
 * request for the field viewer. Geometry and viewer mode travel through shared variables that are
 * set before the form is created. Apart from the calculator, which is kept for reuse, each form
 * lives for one call.
 */
#include "DialogosGenericos.h"

#include "Genecalc.h"
#include "Genemlis.h"
#include "Generini.h"
#include "Genesele.h"
#include "Genevlis.h"
#include "UtilidadesDialogos.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/TecladoNumerico.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Grids.h>
#include <platform/ui/StdCtrls.h>

#include <algorithm>
#include <memory>

namespace qvn {

namespace {

// The line number column, field 0 of the temporary table and its primary key. It keeps the rows in
// their incoming order and is hidden in the grid.
const QString Linea = QStringLiteral("GENEMLISLinea");

// The item of a field definition ("name,type,length,...").
QString Item(const QString &Definicion, int Indice)
{
    // Items count from 0: name, type, length and options come first. Item 4 names a connection
    // table in the record and range dialogs but holds a calculation rule in the list dialog.
    return ObtenerToken(Indice, Definicion, QStringLiteral(","));
}

// Empty entries are skipped, so a closing semicolon does not count as one more field.
QStringList Definiciones(const QString &Parametros)
{
    return ValorParametro(QStringLiteral("DefinicionCampos"), Parametros).split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// A dialog form freed however the call ends.
template <class T> std::unique_ptr<T> Crear()
{
    return std::unique_ptr<T>(TForm::Create<T>(nullptr));
}

// The temporary table of a list dialog, closed and dropped however the call ends.
struct TTemporalLista
{
    explicit TTemporalLista(TQVNTable *t) : Tabla(t) {}
    ~TTemporalLista()
    {
        // An exception leaving a destructor would end the program, so a table that cannot be
        // closed or dropped is left as it is.
        try {
            Tabla->Close();
            Tabla->DeleteTable();
        } catch (const std::exception &) {
        }
    }
    TQVNTable *Tabla;
};

// The columns are joined with nothing between them, so each must bring its own CRLF. Column 1 is
// taken by the line number, and callers number theirs from 2.
QString EstructuraTemporal(const QStringList &Columnas)
{
    return QStringLiteral("Tabla Temporal") + CRLF + QStringLiteral("/C/1/GENEMLISLinea/ftInteger/0/*/") + CRLF +
           Columnas.join(QString()) + QStringLiteral("/I/1/<Primary>/GENEMLISLinea");
}

// The rows of a list, one line each, from the first (Desde..Hasta fields).
QStringList FilasDe(TQVNTable &Tabla, int Hasta)
{
    // Reading starts at field 1, which leaves the line number out. The table is left at its end,
    // not on the row it had before.
    QStringList filas;
    for (Tabla.First(); !Tabla.Eof(); Tabla.Next())
        filas << LineaDeFila(Tabla, 1, Hasta, false);
    return filas;
}

} // namespace

QString TDialogosGenericos::MantenimientoRegistro(const QString &Parametros, const QString &Datos)
{
    const QStringList definiciones = Definiciones(Parametros);
    QStringList datos = LineasDeTexto(Datos);
    // Makes datos[i] valid for each definition. With 3 definitions and 1 line, 3 - 1 + 1 = 3 empty
    // lines are added, giving 4; with equal counts one is added.
    if (definiciones.size() >= datos.size())
        for (qsizetype i = definiciones.size() - datos.size() + 1; i > 0; --i)
            datos << QString();
    TPeticionVisorCampos peticion;
    peticion.Modo = VisorAgregarDatos;
    peticion.Caption = ValorParametro(QStringLiteral("Titulo"), Parametros);
    peticion.Opciones = ValorParametro(QStringLiteral("Opciones"), Parametros);
    for (int i = 0; i < definiciones.size(); ++i) {
        const QString &definicion = definiciones[i];
        const QString nombre = Item(definicion, 0);
        const QString tipo = Item(definicion, 1);
        QString valor = datos[i];
        // A date-time field with HORA in its name, in either case, is edited as a time without its
        // date.
        if (tipo == u"ftDateTime" && nombre.toUpper().contains(QLatin1String("HORA"))) {
            valor = TimeToStr(TextoAFechaHora(valor));
        } else if (tipo == u"ftMemo") {
            // The memo text goes to the viewer in this list as well as in the field's ordinary
            // row.
            peticion.ListaCamposMemo << nombre + QStringLiteral("ÿ") + valor;
        }
        peticion.Filas.append({nombre, valor});
        // Items 4 to 6 become connection entries. "Tipo,ftString,5,x,TIPOS,A,Codigo" gives
        // "TIPOS>Tipo>>Codigo" and then "?Tipo>Tipo>A>TIPOS".
        if (const QString tabla = Item(definicion, 4); !tabla.isEmpty())
            peticion.ListaTablasConexion << tabla + QLatin1Char('>') + nombre + QStringLiteral(">>") +
                                                Item(definicion, 6);
        if (const QString valores = Item(definicion, 5); !valores.isEmpty())
            peticion.ListaTablasConexion << QLatin1Char('?') + nombre + QLatin1Char('>') + nombre + QLatin1Char('>') +
                                                valores + QLatin1Char('>') + Item(definicion, 4);
    }
    // Cancelling gives an empty text, unlike the list dialog, which can return its input.
    if (!VisorCampos(peticion))
        return {};
    // VisorCampos has written the edited values into the same rows, so the lines come out in
    // definition order, each closed by a CRLF, the last one included.
    QString resultado;
    for (const TPeticionVisorCampos::TFila &fila : std::as_const(peticion.Filas))
        resultado += fila.Campo + QLatin1Char('=') + fila.Valor + CRLF;
    return resultado;
}

// Creates a temporary table with the line number and n fields, fills it from Datos (a line per
// row, values split by "|"), sets up the grid and returns rows in that same form. Modo decides
// both what the user may do and which rows come back.
QString TDialogosGenericos::MantenimientoLista(const QString &Parametros, const QString &Datos)
{
    const QString modo = ValorParametro(QStringLiteral("Modo"), Parametros);
    const bool consulta = modo.contains(QLatin1String("Consulta"));
    const bool eliminar = modo.contains(QLatin1String("Eliminar"));
    // The answer when the dialog cannot be built or is cancelled: nothing for a plain query, since
    // nothing was chosen, and the data received for editing and for "Consulta" with "Eliminar".
    const QString inicial = consulta && !eliminar ? QString() : Datos;
    int n = 0;
    if (!TryStrToInt(ValorParametro(QStringLiteral("NumeroCampos"), Parametros), n))
        return inicial;
    LeerFormato(ValorParametro(QStringLiteral("Formato"), Parametros), GeometriaLista, false);
    const auto form = Crear<TfGENEMLIS>();
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    const bool multiple =
        ValorParametro(QStringLiteral("Opciones"), Parametros).contains(QLatin1String("Multiseleccion"));
    if (consulta) {
        // With "Eliminar" the grid stays writable, as rows must be deletable.
        if (!eliminar)
            form->DBGrid1->SetReadOnly(true);
        form->pbRestablecer->SetVisible(false);
        form->pbAceptar->SetCaption(QStringLiteral("&Conforme"));
        if (modo.contains(QLatin1String("Sin Seleccion"))) {
            form->pbAceptar->SetHint(QString());
            form->pbCancelar->SetHint(QStringLiteral("Abandonar"));
        } else {
            form->pbAceptar->SetHint(QStringLiteral("Aceptar los datos seleccionados"));
            form->pbCancelar->SetHint(QStringLiteral("Abandonar sin seleccionar ningún dato"));
            form->DBGrid1->SetOptions(form->DBGrid1->Options() | dgRowSelect);
        }
    } else {
        form->pbCancelar->SetHint(QStringLiteral("Rechazar los datos y Abandonar"));
    }
    const QStringList definiciones = Definiciones(Parametros);
    QStringList columnas;
    // Field i is column i + 1, after the line number. When NumeroCampos exceeds the definitions
    // given, value() supplies an empty definition instead of failing.
    for (int i = 1; i <= n; ++i) {
        const QString definicion = definiciones.value(i - 1);
        const TFieldType tipo = TipoCampoDeNombre(Item(definicion, 1));
        int longitud = StrToIntDef(Item(definicion, 2), 0);
        // A negative length is a display instruction, not a size, so the column still needs room
        // for its data: "Nota,ftString,-1" as the first field gives "/C/2/Nota/ftString/30/".
        if (longitud < 0)
            longitud = tipo == TFieldType::ftString || tipo == TFieldType::ftMemo ? 30 : 0;
        columnas << QStringLiteral("/C/%1/%2/%3/%4/")
                            .arg(i + 1)
                            .arg(Item(definicion, 0), NombreTipoCampo(tipo))
                            .arg(longitud) +
                        CRLF;
    }
    TQVNTable &temporal = *form->Temporal;
    temporal.Mostrar100Percent = true;
    if (!CreacionTablaOK(temporal, EstructuraTemporal(columnas), SesionAplicacion.CodigoUsuario))
        return QuitarSaltoFinal(inicial);
    // Declared after the form so that it is destroyed before it: the table belongs to the form and
    // must still exist when it is closed and dropped. It is made only once the table has been
    // created.
    TTemporalLista borrado(&temporal);
    {
        // This block ends before the dialog opens, which restores the cursor, the grid's link to
        // the table and the progress message.
        TCursorGuard reloj;
        const QStringList filas = LineasDeTexto(Datos);
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Carga de datos"),
                                         QStringLiteral("Cargando..."));
        temporal.DisableControls();
        // Runs on an exception too; otherwise the controls would stay disabled and the progress
        // message would stay up.
        const auto fin = OnScopeExit([&temporal] {
            temporal.EnableControls();
            if (ModuloDatos)
                ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
        });
        for (int r = 0; r < filas.size(); ++r) {
            if (ModuloDatos)
                ModuloDatos->MensajeProgreso({}, {}, QStringLiteral("Cargando...%1/%2").arg(r + 1).arg(filas.size()));
            const QStringList valores = filas[r].split(QLatin1Char('|'));
            temporal.Append();
            temporal.Fields(0)->SetAsInteger(r + 1);
            // The second bound stops at the fields the table really has. A line with fewer values
            // than fields leaves the rest empty, and memo values are decoded because each row
            // travels as a single line.
            for (int i = 1; i <= n && i < temporal.FieldCount(); ++i) {
                TField *campo = temporal.Fields(i);
                try {
                    campo->SetAsString(campo->DataType() == TFieldType::ftMemo ? ValorDeLinea(valores.value(i - 1))
                                                                               : valores.value(i - 1));
                } catch (const std::exception &) {
                    // A value the field refuses is left empty.
                }
            }
            temporal.Post();
        }
    }
    TModuloDatos::RefrescarTabla(&temporal);
    // Done after loading, so that ReadOnly restricts the user and not the filling of the rows
    // above.
    for (int i = 1; i <= n && i < temporal.FieldCount(); ++i) {
        const QString definicion = definiciones.value(i - 1);
        TField *campo = temporal.Fields(i);
        if (Item(definicion, 3).contains(QLatin1String("ReadOnly")))
            campo->SetReadOnly(true);
        if (const QString regla = Item(definicion, 4); !regla.isEmpty())
            form->ReglasDeCalculo << campo->FieldName() + QLatin1Char(':') + regla;
        if (const QString enlace = Item(definicion, 6); !enlace.isEmpty())
            form->TablasDeConexion << enlace + QLatin1Char('>') + campo->FieldName();
        // -1 hides the column, another non-zero number is its width, and 0 or a text that is no
        // number leaves the width to AnchoCampo. A hidden field is still part of the result,
        // because rows are read back by field number.
        const int ancho = StrToIntDef(Item(definicion, 2), 0);
        if (ancho == -1 || campo->FieldName() == u"EstiloLinea")
            form->DBGrid1->Columns().SetFieldHidden(campo->FieldName(), true);
        else if (ancho != 0)
            campo->SetDisplayWidth(ancho);
        else
            campo->SetDisplayWidth(AnchoCampo(campo));
        ReasignaPlantillaComponente(campo);
    }
    const QString opciones = ValorParametro(QStringLiteral("Opciones"), Parametros);
    form->CamposATotalizar = ValorParametro(QStringLiteral("CamposTotalizadores"), Parametros);
    form->SinRedimensionarRejilla = opciones.contains(QLatin1String("NoRedimensionarGrid"));
    if (multiple)
        form->DBGrid1->SetOptions(form->DBGrid1->Options() | dgMultiSelect);
    form->InsercionPermitida = !opciones.contains(QLatin1String("NoPermitirInsercion"));
    form->DBGrid1->Columns().SetFieldHidden(Linea, true);
    if (opciones.contains(QLatin1String("ActivarKeyPadEnPantalla")))
        ActivarKeyPad(form.get(), QStringLiteral("Posicion=Derecha"));
    // Set whether or not the keypad was activated. Being declared after the form, it runs while
    // the form still exists.
    const auto sinTeclado = OnScopeExit([] { DesactivarKeyPad(); });
    QString resultado = inicial;
    if (form->ShowModal() == mrOk) {
        QStringList filas;
        // Editing returns the whole table as it now stands, and so does deleting without multiple
        // selection: there the answer is the rows that remain.
        if (!consulta || (eliminar && !multiple)) {
            filas = FilasDe(temporal, n);
        } else if (multiple) {
            // Row order, whatever the order the user picked them in.
            QList<int> seleccion = form->DBGrid1->SelectedRows();
            // Selected rows count from 0 and record numbers from 1: picking rows 4 and then 1
            // visits records 2 and 5.
            std::sort(seleccion.begin(), seleccion.end());
            for (const int fila : std::as_const(seleccion)) {
                temporal.SetRecNo(fila + 1);
                filas << LineaDeFila(temporal, 1, n, false);
            }
        } else if (!temporal.IsEmpty()) {
            filas << LineaDeFila(temporal, 1, n, false);
        }
        resultado = TextoDeLineas(filas);
    } else if (!consulta) {
        // Cancelling an edit returns the original data unless the user agrees to blank the list.
        // The proposed answer is "NO", so the data is kept by default.
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Desea dejar en blanco la lista de datos?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"SI")
            resultado.clear();
    }
    return QuitarSaltoFinal(resultado);
}

QString TDialogosGenericos::SeleccionOpciones(const QString &Parametros, const QString &Datos)
{
    // Without Formato the shared geometry is left as it was, not reset.
    if (const QString formato = ValorParametro(QStringLiteral("Formato"), Parametros); !formato.isEmpty())
        LeerFormato(formato, GeometriaSeleccion, true);
    const auto form = Crear<TfGENESELE>();
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    const QString descripcion = ValorParametro(QStringLiteral("Descripcion"), Parametros);
    form->Descripcion->SetCaption(descripcion);
    form->Descripcion->SetVisible(!descripcion.isEmpty());
    const QString opciones = ValorParametro(QStringLiteral("Opciones"), Parametros);
    if (opciones.contains(QLatin1String("MenuOFF")))
        form->MainMenu1->SetVisible(false);
    // Sorted before loading, so the list shows the order and the selection is made on it.
    const QString datos = opciones.contains(QLatin1String("Ordenada")) ? OrdenarLineas(Datos) : Datos;
    form->Cargar(LineasDeTexto(datos),
                 ValorParametro(QStringLiteral("Modo"), Parametros).contains(QLatin1String("Multiple")));
    if (ValorParametro(QStringLiteral("Font"), Parametros).contains(QLatin1String("Normal"))) {
        QFont fuente = form->ListBox1->font();
        fuente.setBold(false);
        form->ListBox1->setFont(fuente);
    }
    if (form->ShowModal() == mrOk)
        return QuitarSaltoFinal(TextoDeLineas(form->Seleccionadas()));
    // Accepting with nothing selected also gives an empty text; "AccionCancelarON" lets the caller
    // tell a cancel apart from that.
    return opciones.contains(QLatin1String("AccionCancelarON")) ? QStringLiteral("Cancelar") : QString();
}

// Edits one range per field. Each line of Datos is from|to|lowest|highest: "1|99|0|500" shows 1
// and 99 in the grid, keeps "0|500" aside as limits and, if unchanged, returns the same line.
QString TDialogosGenericos::SeleccionDesdeHasta(const QString &Parametros, const QString &Datos)
{
    const QStringList definiciones = Definiciones(Parametros);
    QStringList datos = LineasDeTexto(Datos);
    // Fills up with empty lines so that datos[p] exists for each definition; 2 definitions and 1
    // line add 2. These rows start with empty bounds.
    if (datos.size() < definiciones.size())
        for (qsizetype i = definiciones.size() - datos.size() + 1; i > 0; --i)
            datos << QString();
    // Cleared so that the geometry of an earlier list dialog does not carry over to this one.
    GeometriaLista = TGeometriaDialogo();
    const auto form = Crear<TfGENEMLIS>();
    form->ModoLista = ModoSeleccionDesdeHasta;
    form->SetCaption(ValorParametro(QStringLiteral("Titulo"), Parametros));
    TQVNTable &temporal = *form->Temporal;
    temporal.Mostrar100Percent = true;
    const QString estructura = EstructuraTemporal({QStringLiteral("/C/2/Campo/ftString/100/") + CRLF,
                                                   QStringLiteral("/C/3/ValorDesde/ftString/100/") + CRLF,
                                                   QStringLiteral("/C/4/ValorHasta/ftString/100/") + CRLF});
    // Built after the padding, so a cancelled call returns the "Cancelar" line followed by the
    // padded data, not the exact text received.
    const QString cancelada = QStringLiteral("Cancelar") + CRLF + TextoDeLineas(datos);
    if (!CreacionTablaOK(temporal, estructura, SesionAplicacion.CodigoUsuario))
        return cancelada;
    TTemporalLista borrado(&temporal);
    QStringList limites;
    for (int p = 0; p < definiciones.size(); ++p) {
        const QStringList partes = datos[p].split(QLatin1Char('|'));
        temporal.Append();
        temporal.FieldByName(Linea)->SetAsInteger(p + 1);
        temporal.FieldByName(QStringLiteral("Campo"))->SetAsString(AbreviarTexto(Item(definiciones[p], 0), 1));
        temporal.FieldByName(QStringLiteral("ValorDesde"))->SetAsString(partes.value(0));
        temporal.FieldByName(QStringLiteral("ValorHasta"))->SetAsString(partes.value(1));
        temporal.Post();
        // Missing limits still leave the separator, "|", so the line returned has its four parts.
        limites << partes.value(2) + QLatin1Char('|') + partes.value(3);
        // A table that already carries ">" is used as written; a plain CLIENTES for the field
        // Codigo becomes "CLIENTES>Codigo".
        if (const QString tabla = Item(definiciones[p], 4); !tabla.isEmpty())
            form->TablasDeConexion << (tabla.contains(QLatin1Char('>'))
                                           ? tabla
                                           : tabla + QLatin1Char('>') + Item(definiciones[p], 0));
    }
    TModuloDatos::RefrescarTabla(&temporal);
    // Rows, definitions and limits are paired by position, so an added row would have no
    // definition to match.
    form->InsercionPermitida = false;
    form->DefinicionesDeCampos = definiciones;
    form->ValoresDeLimite = limites;
    temporal.FieldByName(QStringLiteral("Campo"))->SetReadOnly(true);
    form->DBGrid1->Columns().SetFieldHidden(Linea, true);
    if (form->ShowModal() != mrOk)
        return cancelada;
    QString resultado;
    // Walks the limits in step with the rows, which works because the table keeps the line order;
    // a row beyond the limits gets "|".
    int p = 0;
    for (temporal.First(); !temporal.Eof(); temporal.Next(), ++p)
        resultado += temporal.FieldByName(QStringLiteral("ValorDesde"))->AsString() + QLatin1Char('|') +
                     temporal.FieldByName(QStringLiteral("ValorHasta"))->AsString() + QLatin1Char('|') +
                     limites.value(p, QStringLiteral("|")) + CRLF;
    return resultado;
}

double TDialogosGenericos::Calculadora(double ValorPorDefecto)
{
    // Created on the first call and kept for later ones, with the application registry as its
    // owner, so it must not be freed here.
    if (!fGENECALC)
        fGENECALC = TForm::Create<TfGENECALC>(&TApplicationRegistry::Instance());
    fGENECALC->Display->SetCaption(TfGENECALC::FormatoDisplay(ValorPorDefecto));
    fGENECALC->ShowModal();
    // Read however the dialog was closed; the result of ShowModal is not consulted.
    return fGENECALC->ValorCalculado;
}

void TDialogosGenericos::CalculadoraCampo(TComponent *Sender)
{
    // Sender may be the field itself or the edit box bound to it. An edit box without a field, or
    // a field without a data set, ends the call with nothing changed.
    auto *campo = dynamic_cast<TField *>(Sender);
    if (auto *edit = dynamic_cast<TDBEdit *>(Sender))
        campo = edit->Field();
    if (!campo || !campo->DataSet())
        return;
    const double resultado = Calculadora(campo->AsFloat());
    // A record already being edited or inserted is written to directly; calling Edit is needed
    // from browse state alone. The record is not posted here.
    if (campo->DataSet()->State() == TDataSetState::dsBrowse)
        campo->DataSet()->Edit();
    campo->SetAsFloat(resultado);
}

bool TDialogosGenericos::VisorCampos(TPeticionVisorCampos &Peticion)
{
    // Shared mode variable, set before the form is created so that it is in place from the start.
    ModoVisorCampos = Peticion.Modo;
    const auto form = Crear<TfGENEVLIS>();
    form->SetCaption(Peticion.Caption);
    form->OpcionesVisor = Peticion.Opciones;
    form->ConexionesCampos = Peticion.ListaTablasConexion;
    form->TextosMemo = Peticion.ListaCamposMemo;
    TStringGrid &grid = *form->StringGrid;
    grid.SetColCount(2);
    // Grid row 0 holds the titles, so Filas[i] is grid row i + 1 both when filling and when
    // reading back.
    grid.SetRowCount(int(Peticion.Filas.size()) + 1);
    grid.SetFixedRows(1);
    grid.SetCells(0, 0, QStringLiteral("Campo"));
    grid.SetCells(1, 0, QStringLiteral("Valor"));
    for (int i = 0; i < Peticion.Filas.size(); ++i) {
        const TPeticionVisorCampos::TFila &fila = Peticion.Filas[i];
        // The fixed rows are marked so the viewer keeps them out of reach.
        grid.SetCells(0, i + 1, fila.Campo + (i < Peticion.FilasFijas ? QStringLiteral("(*)") : QString()));
        grid.SetCells(1, i + 1, fila.Valor);
    }
    if (form->ShowModal() != mrOk)
        return false;
    // Just the values are copied back, so the "(*)" mark stays in the grid and does not reach the
    // field names. After a cancel the request is left untouched.
    for (int i = 0; i < Peticion.Filas.size(); ++i)
        Peticion.Filas[i].Valor = grid.Cells(1, i + 1);
    return true;
}

bool TDialogosGenericos::EditorRegistroINI(TPeticionRegistroINI &Peticion)
{
    GeometriaRegistroINI = {Peticion.Left, Peticion.Top, Peticion.Height, Peticion.Width};
    // This form is released through its own Free, so the pointer carries a deleter in place of the
    // default delete.
    std::unique_ptr<TfGENERINI, void (*)(TfGENERINI *)> form(TForm::Create<TfGENERINI>(nullptr),
                                                             [](TfGENERINI *f) { f->Free(); });
    form->SetCaption(Peticion.Caption);
    form->Descripcion->SetCaption(Peticion.Descripcion);
    form->OpcionesLineas = Peticion.OpcionesLineas;
    TStringGrid &grid = *form->StringGrid;
    grid.SetColCount(2);
    grid.SetRowCount(int(Peticion.Filas.size()) + 1);
    grid.SetFixedRows(1);
    grid.SetCells(0, 0, Peticion.TituloNombre);
    grid.SetCells(1, 0, Peticion.TituloValor);
    QString masLargo;
    for (int i = 0; i < Peticion.Filas.size(); ++i) {
        grid.SetCells(0, i + 1, Peticion.Filas[i].Nombre);
        grid.SetCells(1, i + 1, Peticion.Filas[i].Valor);
        // Called once the row's cells are filled; the line options were handed to the form before
        // the loop.
        form->AplicarOpcion(i + 1);
        // The longest name is picked by its number of characters, the first one winning a tie; its
        // width in pixels is measured once, after the loop.
        if (Peticion.Filas[i].Nombre.size() > masLargo.size())
            masLargo = Peticion.Filas[i].Nombre;
    }
    // Widens the name column to that text plus two spaces and a margin of 10, both scaled by
    // ScaleValue.
    grid.SetColWidths(0, ServiciosFormularios().ScaleValue(grid.fontMetrics().horizontalAdvance(masLargo + "  ")) +
                             ServiciosFormularios().ScaleValue(10));
    if (form->ShowModal() != mrOk)
        return false;
    // Names are not read back, and a cancelled dialog returns before this point with the request
    // as it came.
    for (int i = 0; i < Peticion.Filas.size(); ++i)
        Peticion.Filas[i].Valor = grid.Cells(1, i + 1);
    return true;
}

} // namespace qvn
