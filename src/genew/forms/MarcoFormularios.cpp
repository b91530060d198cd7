#include "MarcoFormularios.h"

#include "InicializacionControles.h"
#include "Lanzador.h"
#include "RegistroReferenciado.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/base/TDataModule.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/data/NullVariant.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>

#include <algorithm>
#include <memory>

namespace qvn {

using namespace qvn::vk;

TEstadoTeclado EstadoTeclado;
QDateTime MomentoUltimaActividad;

namespace {

bool EsMemo(const TControl *Control)
{
    return Control &&
           (Control->InheritsFrom(QStringLiteral("TMemo")) || Control->InheritsFrom(QStringLiteral("TDBMemo")));
}

bool EsRejilla(const TControl *Control)
{
    return Control &&
           (Control->InheritsFrom(QStringLiteral("TQVNDBGrid")) || Control->InheritsFrom(QStringLiteral("TDBGrid")) ||
            Control->InheritsFrom(QStringLiteral("TStringGrid")));
}

void Metodo(TForm *Form, const QString &Nombre, TComponent *Sender = nullptr)
{
    if (Form->HasMethod(Nombre))
        Form->InvokeMethod(Nombre, Sender);
}

void Enfocar(TForm *Form)
{
    for (const QString &nombre : {QStringLiteral("pbAceptar"), QStringLiteral("pbGrabar")})
        if (auto *control = dynamic_cast<TControl *>(Form->FindComponent(nombre))) {
            control->SetFocus();
            return;
        }
}

void PulsarBoton(TForm *Form, const QString &Nombre)
{
    TComponent *componente = Form->FindComponent(Nombre);
    if (auto *boton = dynamic_cast<TButton *>(componente))
        boton->Click();
    else if (auto *rapido = dynamic_cast<TSpeedButton *>(componente))
        rapido->Click();
}

void AlternarAgregar(TForm *Form)
{
    auto *agregar = dynamic_cast<TMenuItem *>(Form->FindComponent(QStringLiteral("Agregar")));
    if (!agregar)
        return;
    agregar->SetChecked(!agregar->Checked());
    agregar->SetCaption(agregar->Checked() ? QStringLiteral("&Agregar con Duplicación") : QStringLiteral("&Agregar"));
}

void AtajoMenuPrincipal(TForm *Form, const QKeySequence &Atajo)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *menu = dynamic_cast<TMainMenu *>(Form->Components(i))) {
            for (int j = 0; j < menu->Count(); ++j)
                if (EjecutarShortCutMenu(menu->Items(j), Atajo))
                    return;
            return;
        }
}

void AnotarTecla(Word Key, TShiftState Shift)
{
    QString &buffer = EstadoTeclado.BufferFormKeyDown;
    if (buffer.size() > 10000)
        buffer.clear();
    buffer += (Shift != TShiftState() || Key < 40 || Key > 122) ? QChar(u'|') : QChar(Key);
    while (buffer.contains(QLatin1String("||")))
        buffer.replace(QLatin1String("||"), QLatin1String("|"));
    EstadoTeclado.UltimaTeclaPulsada = Key;
}

TQVNDBGrid *Rejilla(TControl *Control)
{
    return dynamic_cast<TQVNDBGrid *>(Control);
}

TField *CampoDe(TControl *Control)
{
    if (auto *edit = dynamic_cast<TDBEdit *>(Control))
        return edit->Field();
    if (TQVNDBGrid *grid = Rejilla(Control))
        return grid->SelectedField();
    return nullptr;
}

bool EnEdicion(const TDataSet *DataSet)
{
    return DataSet && (DataSet->State() == TDataSetState::dsEdit || DataSet->State() == TDataSetState::dsInsert ||
                       DataSet->State() == TDataSetState::dsSetKey);
}

TDataSet *DataSetDeFuente(TComponent *Fuente)
{
    auto *fuente = dynamic_cast<TDataSource *>(Fuente);
    return fuente ? fuente->DataSet() : nullptr;
}

// The dataset a record viewer shows: the grid's, else (when ConEdit) a
// data-aware edit's, else that of "DataSource1".
TDataSet *DataSetDelVisor(TForm *Form, TControl *Control, bool ConEdit)
{
    if (TQVNDBGrid *grid = Rejilla(Control))
        return grid->DataSet();
    if (auto *edit = dynamic_cast<TDBEdit *>(Control); edit && ConEdit && edit->DataSource())
        return edit->DataSource()->DataSet();
    return DataSetDeFuente(Form->FindComponent(QStringLiteral("DataSource1")));
}

bool EsCampoCalculadora(const TField *Campo)
{
    return Campo && (Campo->DataType() == TFieldType::ftFloat || Campo->DataType() == TFieldType::ftBCD ||
                     Campo->DataType() == TFieldType::ftCurrency);
}

// F2: the calculator on an amount, else the form's own lookup of the control.
void TeclaF2(TForm *Sender, TControl *control)
{
    // Without a calculator an amount starts no edit that nothing would finish.
    const TGanchoFormulario calculadora = GanchosFormularios().value(QStringLiteral("Calculadora"));
    if (TQVNDBGrid *grid = Rejilla(control)) {
        if (EsCampoCalculadora(grid->SelectedField()) && !grid->ReadOnly()) {
            if (!calculadora)
                return;
            try {
                grid->DataSet()->Edit();
                calculadora(Sender, grid->SelectedField());
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("El registro está siendo bloqueado por otro usuario"));
            }
        } else if (grid->OnDblClick()) {
            grid->OnDblClick()(grid);
        }
        return;
    }
    if (auto *edit = dynamic_cast<TDBEdit *>(control); edit && EsCampoCalculadora(edit->Field()) && !edit->ReadOnly()) {
        if (calculadora)
            calculadora(Sender, control);
        return;
    }
    if (Sender->HasMethod(QStringLiteral("BuscarDatosDBEdit")))
        Sender->InvokeMethod(QStringLiteral("BuscarDatosDBEdit"), control);
    else if (dynamic_cast<TEdit *>(control))
        EjecutarGancho(QStringLiteral("OnDblClick"), Sender, control);
}

// F8 in administrator mode: the control named by the hint in the main form's
// caption ("form.control ...") joins the hidden-controls list.
void AgregarControlNoVisible()
{
    TForm *principal = Application().MainForm();
    if (!principal)
        return;
    const QString nombre = principal->Caption().section(QLatin1Char(' '), 0, 0);
    TForm *form = Screen().FindForm(nombre.section(QLatin1Char('.'), 0, 0));
    TComponent *control = form ? form->FindComponent(nombre.section(QLatin1Char('.'), 1)) : nullptr;
    if (!control)
        return;
    if (!dynamic_cast<TQVNDBGrid *>(control)) {
        ListaControlesNoVisibles.append(nombre);
        return;
    }
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea agregar la rejilla completa a la lista de controles?"),
                        QStringLiteral("NO"), respuesta);
    auto *grid = static_cast<TQVNDBGrid *>(control);
    if (respuesta == u"SI")
        ListaControlesNoVisibles.append(nombre);
    else if (!grid->DataSource())
        MensajeAviso(QStringLiteral("¡No ha sido agregada la columna a la lista de controles!. Intente activar los "
                                    "datos asociados a la rejilla."));
    else if (TField *campo = grid->SelectedField(); campo && grid->DataSet() && grid->DataSet()->FieldCount() > 0)
        ListaControlesNoVisibles.append(nombre + QLatin1Char('.') + NombreComponenteCampo(campo));
}

// A data form: one with datasets or data sources of its own.
bool EsFormDatos(const TForm *Form)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (dynamic_cast<TDataSet *>(Form->Components(i)) || dynamic_cast<TDataSource *>(Form->Components(i)))
            return true;
    return false;
}

// Enter moves to the next control on data forms; on a dialog it is left to
// the default button (the prompts and the message boxes), and a focused
// button takes it as its click.
bool IntroComoTabuladorEn(const TForm *Form, TControl *control)
{
    return EstadoTeclado.IntroComoTabulador && !EsMemo(control) && !dynamic_cast<TButton *>(control) &&
           !dynamic_cast<TSpeedButton *>(control) && (!Form || EsFormDatos(Form) || !Form->DefaultButton());
}

void TeclaSinModificadores(TForm *Sender, TControl *control, Word &Key)
{
    switch (Key) {
    case VK_RETURN:
        if (IntroComoTabuladorEn(Sender, control))
            Key = VK_TAB;
        break;
    case VK_F2:
        TeclaF2(Sender, control);
        break;
    case VK_F3:
        Enfocar(Sender);
        break;
    case VK_F5:
        Metodo(Sender, QStringLiteral("AgregarClick"));
        break;
    case VK_F6:
        Metodo(Sender, QStringLiteral("Eliminar1Click"));
        break;
    case VK_F7:
        EjecutarGancho(QStringLiteral("ActivarDesactivarDictado"), Sender, control);
        break;
    case VK_F8:
        if (ParametrosAplicacion.ModoAdministradorActivado)
            AgregarControlNoVisible();
        break;
    case VK_F10:
        AtajoMenuPrincipal(Sender, QKeySequence(Qt::Key_F10));
        break;
    case VK_F11:
        Metodo(Sender, QStringLiteral("Buscar1Click"));
        break;
    case VK_F12:
        Metodo(Sender, QStringLiteral("FiltrarRegistros1Click"));
        break;
    case VK_ESCAPE:
        Metodo(Sender, QStringLiteral("pbCancelarClick"));
        break;
    default:
        break;
    }
}

void TeclaConControl(TForm *Sender, TControl *control, Word Key)
{
    static const QHash<Word, QString> ganchos{
        {Word('L'), QStringLiteral("FuenteControl")},
        {Word('T'), QStringLiteral("TextoRapido")},
        {Word('M'), QStringLiteral("AccesoMensajeriaInterna")},
    };
    static const QHash<Word, QString> deRejilla{
        {Word('G'), QStringLiteral("RedimensionarDBGrid")},
        {Word('H'), QStringLiteral("ColumnasPorDefecto")},
        {Word('S'), QStringLiteral("MultiseleccionDBGrid")},
    };
    static const QHash<Word, QString> visores{
        {Word('Z'), QStringLiteral("VisualizarCamposRegistro")},
        {Word('A'), QStringLiteral("VisualizarHistorialRegistroAccesos")},
    };
    if (visores.contains(Key)) {
        if (TDataSet *datos = DataSetDelVisor(Sender, control, true))
            EjecutarGancho(visores.value(Key), Sender, datos);
    } else if (Key == Word('R')) {
        TDataSet *datos = DataSetDelVisor(Sender, control, false);
        if (datos && (Rejilla(control) || datos->State() == TDataSetState::dsBrowse))
            EjecutarGancho(QStringLiteral("VisualizarResponsabilidadDocumental"), Sender, datos);
    } else if (deRejilla.contains(Key)) {
        if (Rejilla(control))
            EjecutarGancho(deRejilla.value(Key), Sender, control);
    } else if (Key == VK_F5) {
        AlternarAgregar(Sender);
    } else if (Key == Word('B')) {
        PulsarBoton(Sender, QStringLiteral("pbBuscar_BusquedaEspecial"));
    } else if (Key == VK_ADD) {
        CamposUsuarioClick(Sender);
    } else if (Key == VK_RETURN) {
        if (Rejilla(control))
            Metodo(Sender, control->Name() + QStringLiteral("EditButtonClick"), control);
    } else if (Key == Word('P')) {
        if (control && control->Name().compare(QLatin1String("EditFormatoImpreso"), Qt::CaseInsensitive) == 0 &&
            ModuloDatos &&
            ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                  QStringLiteral("Configuración de Impresos")))
            EjecutarGancho(QStringLiteral("FormatosImpreso"), Sender, control);
    } else if (Key == Word('I')) {
        InicializaCampoControl(control);
    } else if (Key == Word('Q')) {
        if (IrARegistroReferenciado(CampoDe(control), Sender) && Sender->FormStyle() != TFormStyle::fsMDIChild)
            Sender->Close();
    } else if (Key == Word('D')) {
        if (TComponent *item = Sender->FindComponent(QStringLiteral("DocumentacionElectronica1")))
            Metodo(Sender, QStringLiteral("DocumentacionElectronica1Click"), item);
    } else if (ganchos.contains(Key)) {
        EjecutarGancho(ganchos.value(Key), Sender, control);
    }
}

} // namespace

QHash<QString, TGanchoFormulario> &GanchosFormularios()
{
    static QHash<QString, TGanchoFormulario> ganchos;
    return ganchos;
}

void EjecutarGancho(const QString &Nombre, TForm *Form, TComponent *Sender)
{
    if (const TGanchoFormulario gancho = GanchosFormularios().value(Nombre))
        gancho(Form, Sender);
}

bool EsCampoHora(const TField *Campo)
{
    if (!Campo)
        return false;
    return Campo->DataType() == TFieldType::ftTime || (Campo->DataType() == TFieldType::ftDateTime &&
                                                       Campo->FieldName().toUpper().contains(QLatin1String("HORA")));
}

void FormKeyDownStandard(TForm *Sender, Word &Key, TShiftState Shift)
{
    AnotarTecla(Key, Shift);
    if (Key == VK_ESCAPE)
        ListadoCancelado = true;
    if (!Sender)
        return;
    TControl *control = Sender->ActiveControl();
    if (Shift == TShiftState())
        TeclaSinModificadores(Sender, control, Key);
    else if (Shift == TShiftState(ssCtrl))
        TeclaConControl(Sender, control, Key);
    else if (TQVNDBGrid *grid = Rejilla(control)) {
        if (Shift == TShiftState(ssShift) && Key == VK_F5 && EnEdicion(grid->DataSet()))
            EjecutarGancho(QStringLiteral("DuplicarValorCampo"), Sender, grid);
        else if (Shift == (ssCtrl | ssAlt) && Key == Word('C'))
            EjecutarGancho(QStringLiteral("CopiarRegistroAlBuffer"), Sender, grid);
        else if (Shift == (ssCtrl | ssAlt) && Key == Word('V') && EnEdicion(grid->DataSet()))
            EjecutarGancho(QStringLiteral("PegarRegistroDelBuffer"), Sender, grid);
    }
}

void FormKeyPressStandard(TForm *Sender, QChar &Key)
{
    TControl *control = Sender ? Sender->ActiveControl() : nullptr;
    if (Key == QLatin1Char('\r') && IntroComoTabuladorEn(Sender, control)) {
        if (EsRejilla(control)) {
            Key = QLatin1Char('\t');
        } else if (!EsMemo(control)) {
            Key = QChar();
            if (Sender)
                QMetaObject::invokeMethod(
                    Sender, [Sender] { Sender->SelectNext(); }, Qt::QueuedConnection);
        }
    }
    // The keypad's decimal key: a colon in a time field, else a comma unless
    // the user switched that conversion off.
    if (Key == QLatin1Char('.') && EstadoTeclado.UltimaTeclaPulsada == VK_DECIMAL) {
        if (EsCampoHora(CampoDe(control)))
            Key = QLatin1Char(':');
        else if (!EstadoTeclado.PuntoPorComaDesactivado)
            Key = QLatin1Char(',');
    }
}

bool EjecutarShortCutMenu(TMenuItem *Item, const QKeySequence &Atajo)
{
    if (!Item)
        return false;
    if (!Item->ShortCut().isEmpty() && Item->ShortCut() == Atajo && Item->Enabled() && Item->Visible()) {
        Item->Click();
        return true;
    }
    for (int i = 0; i < Item->Count(); ++i)
        if (EjecutarShortCutMenu(Item->Items(i), Atajo))
            return true;
    return false;
}

void DataSetBeforePostStandard(TDataSet *DataSet)
{
    if (!DataSet)
        return;
    // The row's values are read once, and again after an empty is assigned: its field's handlers may change others.
    QVariantList fila = DataSet->HeldValues();
    bool filaAlDia = true;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *campo = DataSet->Fields(i);
        try {
            if (!filaAlDia) {
                fila = DataSet->HeldValues();
                filaAlDia = true;
            }
            const qsizetype columna = campo->FieldNo() - 1;
            if (columna < 0 ? !campo->IsNull() : columna < fila.size() && !IsNullVariant(fila.at(columna)))
                continue;
            // Let go of while the empty is assigned: a row this copy shares would be copied by the write.
            fila = QVariantList();
            filaAlDia = false;
            switch (campo->DataType()) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                campo->SetAsString(QString());
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
                campo->SetAsInteger(0);
                break;
            case TFieldType::ftFloat:
                campo->SetAsFloat(0.0);
                break;
            case TFieldType::ftDateTime:
                campo->SetAsDateTime(TField::EmptyDate());
                break;
            default:
                break;
            }
        } catch (const std::exception &) {
            // A field that cannot take its default keeps its null; the next one is handled.
        }
    }
}

QString TextoClaveRegistro(const TDataSet *DataSet)
{
    return ModuloDatos && dynamic_cast<const TQVNTable *>(DataSet) ? ModuloDatos->PosicionActual(DataSet) : QString();
}

namespace {

// A value of the company's general parameters.
QString ParametroGeneral(const QString &Campo)
{
    if (SesionAplicacion.CodigoEmpresa == 0)
        return {};
    const QString valor = EjecutarSentenciaSQL(QStringLiteral("SELECT TOP 1 ") + Campo + QStringLiteral(" FROM ") +
                                                   TModuloDatos::NombreTablaReal(QStringLiteral("PARAGENE")),
                                               ConexionDatabase, QStringLiteral("Silenciosa"));
    return valor.startsWith(QLatin1String("Error.")) ? QString() : valor.section(QStringLiteral("\r\n"), 0, 0);
}

QString PrimeraFila(const QString &Sentencia)
{
    const QString filas = EjecutarSentenciaSQL(Sentencia, ConexionDatabase);
    return filas.startsWith(QLatin1String("Error.")) ? QString() : filas.section(QStringLiteral("\r\n"), 0, 0);
}

QString NombreTablaDataSet(const TDataSet *DataSet)
{
    if (auto *tabla = dynamic_cast<const TQVNTable *>(DataSet))
        return tabla->TableName();
    if (auto *consulta = dynamic_cast<const TQVNQuery *>(DataSet))
        return TablaDeSentencia(consulta->SQL());
    return {};
}

TForm *FormDe(const TComponent *Componente)
{
    return Componente ? dynamic_cast<TForm *>(Componente->Owner()) : nullptr;
}

bool EnBaseDatosGeneral(const TQVNTable &Tabla)
{
    const TQVNDatabase *general = ConexionServicio(ConexionDatabaseGeneral);
    return Tabla.Database() && general &&
           Tabla.Database()->DatabaseName().compare(general->DatabaseName(), Qt::CaseInsensitive) == 0;
}

// The table component's own members hide the dataset's.
void Grabar(TDataSet *DataSet)
{
    if (auto *tabla = dynamic_cast<TQVNTable *>(DataSet))
        tabla->Post();
    else
        DataSet->Post();
}

} // namespace

void DataSetAfterPostStandard(TDataSet *DataSet)
{
    MomentoUltimaActividad = Clock::Now();
    if (!DataSet)
        return;
    const QString tabla = NombreTablaDataSet(DataSet);
    TForm *form = FormDe(DataSet);
    if ((form && form->Name() == u"fFACTFAC3") || (!tabla.isEmpty() && EsTablaGeneral(NombreTablaOriginal(tabla))))
        return;
    if (ParametroGeneral(QStringLiteral("SolicitarCamposUsuario")) == u"SI")
        EjecutarGancho(QStringLiteral("VisualizarCamposUsuarioRegistro"), form, DataSet);
    if (!dynamic_cast<TQVNTable *>(DataSet) || !ParametrosAplicacion.ResponsabilidadDocumentalActivada)
        return;
    const QString clave = QString(TextoClaveRegistro(DataSet)).replace(QLatin1Char(';'), QLatin1Char('|'));
    const QString sentencia = QStringLiteral("SELECT NombreTabla FROM RESPDOC   WHERE NombreTabla= ") +
                              Entrecomillar(NombreTablaOriginal(tabla)) + QStringLiteral("    AND ((ClaveTabla = ") +
                              Entrecomillar(clave) + QStringLiteral(") ") + QStringLiteral("      OR (ClaveTabla = ") +
                              Entrecomillar(clave.chopped(clave.isEmpty() ? 0 : 1)) + QStringLiteral(")) ");
    if (PrimeraFila(sentencia).isEmpty())
        EjecutarGancho(QStringLiteral("VisualizarResponsabilidadDocumental"), form, DataSet);
}

QString GetControlImpresionEfectivo(const QString &NombreTabla)
{
    const QString general = ParametroGeneral(QStringLiteral("ControlImpresionGeneral"));
    if (general.isEmpty())
        return QStringLiteral("Ninguno");
    if (!general.contains(QLatin1String("Por Impreso")))
        return general;
    const QString control =
        PrimeraFila(QStringLiteral("SELECT TOP 1 IMPRESO.ControlImpresion   FROM CTRLIMPR   JOIN IMPRESO ON "
                                   "CTRLIMPR.CodigoImpreso = IMPRESO.Codigo   WHERE IMPRESO.TablaControlImpresion = ") +
                    Entrecomillar(NombreTabla) + QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC"));
    if (control.isEmpty())
        return QStringLiteral("Ninguno");
    if (control == u"Por Defecto")
        return general.section(QLatin1Char('('), 1).section(QLatin1Char(')'), 0, 0);
    return control;
}

void DataSetBeforeDeleteStandard(TDataSet *DataSet)
{
    MomentoUltimaActividad = Clock::Now();
    auto *tabla = dynamic_cast<TQVNTable *>(DataSet);
    if (!tabla || EnBaseDatosGeneral(*tabla))
        return;
    QString nombre = tabla->TableName();
    if (nombre.startsWith(QLatin1String("dbo.")))
        nombre.remove(0, 4);
    QString clave = TextoClaveRegistro(tabla);
    if (clave.endsWith(QLatin1Char(';')))
        clave.chop(1);
    clave.replace(QLatin1Char(';'), QLatin1Char('|'));
    // The print control decides first, so a refused deletion loses nothing.
    if (const QString control = GetControlImpresionEfectivo(nombre); control != u"Ninguno") {
        const QString impreso =
            PrimeraFila(QStringLiteral("SELECT TOP 1 * FROM CTRLIMPR   WHERE NombreTabla = ") + Entrecomillar(nombre) +
                        QStringLiteral("    AND ClaveRegistro = ") + Entrecomillar(clave) +
                        QStringLiteral("  ORDER BY Fecha DESC, Hora DESC, Id DESC"));
        if (!impreso.isEmpty() && control.contains(QLatin1String("Bloqueo"))) {
            MensajeAviso(
                QStringLiteral("¡El documento actual no puede ser eliminado porque ha sido impreso previamente!"));
            Abort();
        }
        if (!impreso.isEmpty() && control.contains(QLatin1String("Advertencia"))) {
            QString respuesta;
            MensajeConfirmacion(
                QStringLiteral(
                    "¡El documento actual ha sido impreso previamente! ¿Está seguro de que desea eliminarlo?"),
                QStringLiteral("NO"), respuesta);
            if (respuesta != u"SI")
                Abort();
        }
    }
    // The attached rows go in the transaction of the row's own DELETE: a
    // deletion that fails or is cancelled later takes them back.
    auto transaccion = std::make_shared<TTransaccion>(tabla->Database());
    EjecutarGancho(QStringLiteral("EliminarRegistrosAsociados"), FormDe(tabla), tabla);
    if (!tabla->Eliminando()) {
        transaccion->Finalizar();
        return;
    }
    tabla->SetAlTerminarEliminacion([transaccion, tabla](bool Eliminado) {
        if (!Eliminado) {
            transaccion->Deshacer();
        } else if (!transaccion->Finalizar()) {
            TModuloDatos::RefrescarTabla(tabla);
        }
    });
}

void TablaAfterScroll(TDataSet *DataSet)
{
    TForm *form = FormDe(DataSet);
    if (!form || !FormActivado(QStringLiteral("fGENEDOCE")))
        return;
    if (TComponent *item = form->FindComponent(QStringLiteral("DocumentacionElectronica1")))
        Metodo(form, QStringLiteral("DocumentacionElectronica1Click"), item);
}

QString TextoPreguntaCierre(const QString &Caption)
{
    return QStringLiteral("Hay registros de ") + Caption +
           QStringLiteral(" cuya grabación no ha sido confirmada. ¿Desea cancelar la grabación?");
}

namespace {

// A new record whose fields hold only what its start put there, once the
// controls have written what was typed into them.
bool NuevoSinTocar(TDataSet *DataSet)
{
    if (DataSet->State() != TDataSetState::dsInsert)
        return false;
    try {
        DataSet->UpdateRecord();
    } catch (...) {
        return false; // a typed value the field refuses is something typed
    }
    return !DataSet->Modified();
}

} // namespace

void FormCloseQueryStandard(TForm *Sender, bool &CanClose)
{
    if (!Sender)
        return;
    std::vector<TDataSet *> pendientes;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto *ds = dynamic_cast<TDataSet *>(Sender->Components(i))) {
            const TDataSetState estado = ds->State();
            if (NuevoSinTocar(ds))
                ds->Cancel();
            else if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert ||
                     estado == TDataSetState::dsSetKey)
                pendientes.push_back(ds);
        }
    if (pendientes.empty())
        return;
    QString respuesta;
    MensajeConfirmacion(TextoPreguntaCierre(Sender->Caption()), QStringLiteral("NO"), respuesta);
    for (TDataSet *ds : pendientes) {
        if (respuesta == u"SI") {
            ds->Cancel();
            continue;
        }
        // A record that cannot be saved is never dropped without the user's word.
        QString motivo;
        if (ds->FieldCount() > 0 && ds->Fields(0)->AsString().isEmpty()) {
            motivo = QStringLiteral("el campo ") + ds->Fields(0)->FieldName() + QStringLiteral(" está vacío");
        } else {
            try {
                Grabar(ds);
                continue;
            } catch (...) {
                motivo = TApplication::ExceptionMessage(std::current_exception());
            }
        }
        QString cancelar;
        MensajeConfirmacion(QStringLiteral("¡No ha sido posible grabar el registro de ") + ds->Name() +
                                QStringLiteral("!. Motivo: ") + motivo +
                                QStringLiteral(". ¿Desea cancelar la grabación?"),
                            QStringLiteral("NO"), cancelar);
        if (cancelar != u"SI") {
            CanClose = false;
            return;
        }
        ds->Cancel();
    }
}

namespace {

bool EsFormEmpresa(const TForm *Form)
{
    static const QStringList generalesDeEmpresa{QStringLiteral("fGENEPARA"), QStringLiteral("fGENECSQL"),
                                                QStringLiteral("fGENEGANA"), QStringLiteral("fGENECUSR"),
                                                QStringLiteral("fGENEUSQL"), QStringLiteral("fGENECINF"),
                                                QStringLiteral("fGENEMTEX"), QStringLiteral("fGENEUINF")};
    if (Form == Application().MainForm())
        return false;
    if (!Form->Name().startsWith(QLatin1String("fGE")))
        return true;
    for (const QString &nombre : generalesDeEmpresa)
        if (Form->Name().contains(nombre))
            return true;
    return false;
}

} // namespace

bool CierraFormsAplicacion()
{
    TApplicationRegistry &aplicacion = TApplicationRegistry::Instance();
    // Every company-bound form is asked first: one that stays open keeps the company.
    for (TComponent *componente : aplicacion.ComponentsLastToFirst())
        if (auto *form = dynamic_cast<TForm *>(componente); form && EsFormEmpresa(form) && !form->CloseQuery())
            return false;
    // A form's OnDestroy or a module's destructor may free another component
    // of the list: each is looked up again among those still registered.
    for (TComponent *componente : aplicacion.ComponentsLastToFirst()) {
        const std::vector<TComponent *> vivos = aplicacion.ComponentsLastToFirst();
        if (std::find(vivos.begin(), vivos.end(), componente) == vivos.end())
            continue;
        if (auto *modulo = dynamic_cast<TDataModule *>(componente))
            delete modulo;
        else if (auto *form = dynamic_cast<TForm *>(componente); form && EsFormEmpresa(form))
            form->Free();
    }
    return true;
}

void FormCloseMenu(TForm *)
{
    CheckHayTransaccionActivaNOK();
    if (!ModuloDatos)
        return;
    for (TComponent *componente : TApplicationRegistry::Instance().ComponentsLastToFirst())
        if (auto *form = dynamic_cast<TForm *>(componente);
            form && (!form->Name().startsWith(QLatin1String("fGE")) || form->Name() == u"fGENEGANA"))
            ModuloDatos->RegistrarAccesoAPrograma(form->Name(), form->Caption(), QStringLiteral("Close"));
}

} // namespace qvn
