/*
 * Runs the form that maintains print formats in the IMPRESO table: a master record with its layout
 * program, extra print-control settings and a read-only print history. The constructor builds the
 * controls and swaps in its own handlers. FormCreateImpresos then picks the company, applies the
 * rights and fills the lists. Edits reach the table through the data-bound controls, and a flag
 * set after each post tells the preview whether saving worked. The global OpcionesGENEIMPR selects
 * the modal variant opened from other forms, so it has to be set before construction.
 */
#include <genew/formatos/Geneimpr.h>
#include <genew/shell/Temas.h>

#include <genew/core/EstructuraTablas.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/Exception.h>
#include <platform/os/TextEncoding.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QFile>
#include <QFileDialog>
#include <QSaveFile>

namespace qvn {

// Mode switch passed outside the constructor's arguments. The value "Contexto" is read once, while
// the form is being constructed, and the variable is emptied again when the form closes or
// AbrirEnContexto returns, so the next ordinary opening does not inherit it.
QString OpcionesGENEIMPR;

namespace {

// Shared by the import and export dialogs; in a Qt filter the double semicolon separates the
// entries.
const QString kFiltroTexto = QStringLiteral("Archivos de Texto (*.TXT);;Todos los Archivos (*.*)");

// The layout program keeps its lines separated by CR LF, also after the
// editor (which knows only LF) has been typed in.
class TMemoInstrucciones : public TDBMemo
{
public:
    TMemoInstrucciones(TComponent *AOwner, QWidget *AParent) : TDBMemo(AOwner, AParent)
    {
        // Runs when the data link moves the editor's text into the field. Everything is first
        // reduced to LF and only then expanded: "a\r\nb\nc" becomes "a\nb\nc" and then
        // "a\r\nb\r\nc". Replacing LF directly would turn an existing CR LF into CR CR LF.
        link_.OnUpdateData = [this] {
            QString texto = toPlainText();
            texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
            Field()->SetAsString(texto.replace(u'\n', QStringLiteral("\r\n")));
        };
    }
};

// Describes the master to the base form: title, size, columns and the values given to defaulted
// fields. The constructor also takes the height of the top panel from the number of columns here,
// so adding one makes the panel taller without further changes.
TDeclaracionMaestro DeclaracionImpresos()
{
    return TMaestro("fGENEIMPR", "IMPRESO", "Configuración de Impresos")
        .DimensionEstandar()
        .Tamano(640, 560)
        .SinContador()
        .SinDocumentacionElectronica()
        .SinRefrescoTrasEliminacionMultiple()
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("Codigo", "Código")
        .Columna("Descripcion", "Descripción")
        .Columna("TipoDocumento", "Tipo Documento",
                 {.Valores = TfGENEIMPR::TiposDocumento(), .SoloValores = true, .Defecto = "Otro"})
        .Columna("Modo", "Modo",
                 {.Valores = {"Grafico", "Texto", "ASCII", "MSWord"}, .SoloValores = true, .Defecto = "Grafico"})
        .Columna("Formato", "Formato",
                 {.Valores = {"A4", "A4-Apaisado", "A5", "A5-Apaisado", "Sin Formato"},
                  .SoloValores = true,
                  .Defecto = "A4"})
        .DefectoCampo("ImpresoraPorDefecto", "Predeterminada")
        .DefectoCampo("ControlImpresion", "");
}

QString Texto(TDataSet *Tabla, const char *Campo)
{
    return Tabla->FieldByName(QString::fromUtf8(Campo))->AsString();
}

} // namespace

// Maps method names to member functions on top of the parent's table, so that handlers can be
// found by text. The static is filled by the lambda on the first call, and later calls return the
// same object. The strings must match the names they are looked up by.
const TMetaClass &TfGENEIMPR::StaticMetaClass()
{
    static const TMetaClass meta = [] {
        TMetaClass m(QStringLiteral("TfGENEIMPR"), &TFormMaestro::StaticMetaClass());
        m.Method(QStringLiteral("pbPrevisualizar_SimularClick"), &TfGENEIMPR::pbPrevisualizar_SimularClick)
            .Method(QStringLiteral("pbFontClick"), &TfGENEIMPR::pbFontClick)
            .Method(QStringLiteral("pbImportarClick"), &TfGENEIMPR::pbImportarClick)
            .Method(QStringLiteral("pbExportarClick"), &TfGENEIMPR::pbExportarClick);
        return m;
    }();
    return meta;
}

// Choices for the TipoDocumento column. The text starts with a separator and split keeps empty
// parts, so "|10T|110" yields "", "10T", "110" and the first choice is blank. The default "Otro"
// in DeclaracionImpresos has to remain one of these entries.
const QStringList &TfGENEIMPR::TiposDocumento()
{
    static const QStringList tipos =
        QString::fromUtf8("|10T|110|190|347|Accion Correctora|Albaran|Albaran Aduana|Albaran EDI|"
                          "Asignados|Averia|Aviso|Aviso Transporte|Bono Trabajo|Carta CYC|"
                          "Certificado Calidad|Certificado Empresa|Cesta|Consignacion|Contrato|"
                          "Contrato Equipo|Contrato Mantenimien|Discrepancia Interna|"
                          "Discrepancia Prov.|Doc.Usuario Web|Envio|Etiqueta Adjunta OF|"
                          "Etiqueta Agente|Etiqueta Almacen|Etiqueta Articulo|Etiqueta Cliente|"
                          "Etiqueta Envio|Etiqueta Expedicion|Etiqueta ODETTE|Etiqueta Operacion|"
                          "Etiqueta Operario|Etiqueta Proceso|Etiqueta Proveedor|"
                          "Etiqueta Recepcion|Etiqueta Ubicacion|Factura|Factura E-Mail|"
                          "Factura Emitida|Factura Proveedor|Factura Recibida|Ficha Candidato|"
                          "Ficha Personal|Ficha Vida Equipo|Gama Control|Hoja Ruta|"
                          "Hoja Ruta Auxiliar|Homologacion|Homologacion 2|Inspeccion OF|"
                          "Inspeccion Recepcion|Intrastat N-Exp|Intrastat N-Imp|Intrastat O-Exp|"
                          "Intrastat O-Imp|Intrastat S-Exp|Intrastat S-Imp|Lista Empaque|"
                          "Lista Expedicion|Lista Recambios|Mandato|Mensaje|Mensaje DELINS|"
                          "Mensaje DELINS C|Movimiento Almacen|No Conformidad|Nomina|"
                          "Nomina E-Mail|Oferta Cliente|Oferta Proveedor|Op.Intracomunitaria|"
                          "Orden Almacen|Orden Expedicion|Orden Fabricacion|Orden Recepcion|"
                          "Orden Trabajo|Orden Transferencia|Otro|ParteAviso|Pedido Cliente|"
                          "Pedido Proveedor|Peticion Derogacion|Pizarra|Plan Mantenimiento|"
                          "Presupuesto|Prorroga Contrato|Proyecto|Recibo|Reclamacion Cliente|"
                          "Registro Entrada|Solicitud Material|Solicitud Oferta|TA2|Talon|"
                          "Talon Nomina|TC1|TC2|Ticket|Tira Prima|Transporte|Vale|Visita")
            .split(u'|');
    return tipos;
}

// Fixes the mode for the lifetime of the form: contexto_ is copied from the global here, so
// clearing the global afterwards does not affect an open form. Controls are created before the
// handlers that use them are attached, and company-dependent work waits for FormCreateImpresos.
TfGENEIMPR::TfGENEIMPR(TComponent *AOwner)
    : TFormMaestro(AOwner, DeclaracionImpresos()), contexto_(OpcionesGENEIMPR == u"Contexto")
{
    // A window of its own, not a child of the main one.
    SetFormStyle(TFormStyle::fsNormal);
    SetBorderStyle(TFormBorderStyle::bsSizeable);
    Panel2->SetAlign(TAlign::alTop);
    // A fixed 18 pixels plus 29 for each declared column; the five columns of DeclaracionImpresos
    // give 18 + 145 = 163.
    Panel2->SetHeight(18 + 29 * int(Declaracion().Columnas.size()));
    CrearPaginas();
    CrearHistorial();

    // Replaces the confirm button's action, because a new format needs its own handling of
    // failures; other states are handed back to pbConformeClick.
    pbConforme->SetOnClick([this](TComponent *Sender) { pbConformeImpresosClick(Sender); });
    // Table1AfterPost has to be called from here since this handler takes the event. The flag is
    // raised last, so it stays down if the post fails or if Table1AfterPost throws, which is what
    // the preview relies on.
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        Table1AfterPost(DataSet);
        grabado_ = true;
    });
    // Takes over the creation event so that the company can be chosen first; FormCreateImpresos
    // calls the base FormCreate itself.
    SetOnCreate([this](TComponent *Sender) { FormCreateImpresos(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    // An ordinary window frees itself on closing. AbrirEnContexto replaces this handler, because
    // there a unique_ptr owns the form and freeing it here as well would delete it twice.
    SetOnClose([](TComponent *, TCloseAction &Action) {
        OpcionesGENEIMPR.clear();
        Action = TCloseAction::caFree;
    });
    // Kept as a replaceable function so the font can be chosen without showing the dialog;
    // pbFontClick checks it for being empty.
    ElegirFuente = [](QFont &Fuente) { return DialogoFuente(Fuente); };
}

// Removes the exit handler before the form's members go. It captures this and uses Table1 and
// EditCodigo, so a focus change while the controls are being destroyed would otherwise run it on a
// half-destroyed form. The pointer is tested because it may not have been set.
TfGENEIMPR::~TfGENEIMPR()
{
    if (EditCodigo)
        EditCodigo->SetOnExit(nullptr);
}

void TfGENEIMPR::CrearPaginas()
{
    PanelHerramientas =
        Add<TPanel>(this, QStringLiteral("PanelHerramientas"), TAlign::alTop, [](TPanel &p) { p.SetHeight(31); });
    // Each row pairs a button's texts with pointers to the member that receives the button and to
    // the method it calls. A new button takes one more row, plus its member and handler.
    const struct
    {
        const char *nombre, *texto, *hint;
        TSpeedButton *TfGENEIMPR::*miembro;
        void (TfGENEIMPR::*click)(TComponent *);
    } botones[] = {
        {"pbPrevisualizar_Simular", "Simular", "Salvar y Simular la previsualización del informe",
         &TfGENEIMPR::pbPrevisualizar_Simular, &TfGENEIMPR::pbPrevisualizar_SimularClick},
        {"pbFont", "Fuente", "Cambiar el font de las instrucciones", &TfGENEIMPR::pbFont, &TfGENEIMPR::pbFontClick},
        {"pbImportar", "Importar", "Importar las instrucciones desde un fichero de texto (ASCII)",
         &TfGENEIMPR::pbImportar, &TfGENEIMPR::pbImportarClick},
        {"pbExportar", "Exportar", "Exportar las instrucciones a un fichero de texto (ASCII)", &TfGENEIMPR::pbExportar,
         &TfGENEIMPR::pbExportarClick},
    };
    // Buttons are 78 wide on a step of 80, so they start at 4, 84, 164 and 244.
    int x = 4;
    for (const auto &b : botones) {
        this->*b.miembro = Add<TSpeedButton>(
            PanelHerramientas, QString::fromUtf8(b.nombre), TBounds{x, 3, 78, 25}, [&b, this](TSpeedButton &s) {
                s.SetCaption(QString::fromUtf8(b.texto));
                s.SetHint(QString::fromUtf8(b.hint));
                // The method pointer is copied into the handler. The table is a local of
                // CrearPaginas and is gone by the time of a click, so capturing the row by
                // reference would leave it dangling.
                s.SetOnClick([this, click = b.click](TComponent *Sender) { (this->*click)(Sender); });
            });
        x += 80;
    }

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    const auto pagina = [this](const char *nombre, const char *titulo) {
        return Add<TTabSheet>(PageControl1, QString::fromUtf8(nombre), TAlign::alClient,
                              [titulo](TTabSheet &t) { t.SetCaption(QString::fromUtf8(titulo)); });
    };
    TabInstrucciones = pagina("TabInstrucciones", "Instrucciones");
    TabAdicional = pagina("TabAdicional", "Adicional");
    TabHistorial = pagina("TabHistorial", "Historial");

    // Built directly and not through Add because the subclass takes its parent in the constructor.
    // It owns the CR LF conversion, so a plain TDBMemo here would store LF only.
    MemoInstrucciones = new TMemoInstrucciones(this, TabInstrucciones);
    MemoInstrucciones->SetName(QStringLiteral("MemoInstrucciones"));
    MemoInstrucciones->SetAlign(TAlign::alClient);
    MemoInstrucciones->SetDataSource(DataSource1);
    MemoInstrucciones->SetDataField(QStringLiteral("Instrucciones"));
    // Wrapping is off so that each line on screen is one line of the layout program.
    MemoInstrucciones->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoInstrucciones->setFont(QFont(QStringLiteral("Liberation Mono"), 9));

    // The field name also produces the control's name, for example "Combo" plus
    // "ControlImpresion". The table combo uses the drop-down style that accepts typed text, while
    // the other two accept only entries from their lists. Printers and tables are filled later, in
    // FormCreateImpresos.
    const struct
    {
        const char *campo, *titulo;
        TComboBoxStyle estilo;
        TDBComboBox *TfGENEIMPR::*miembro;
    } combos[] = {
        {"ImpresoraPorDefecto", "Impresora por Defecto", TComboBoxStyle::csDropDownList,
         &TfGENEIMPR::ComboImpresoraPorDefecto},
        {"ControlImpresion", "Tipo de Control de Impresión", TComboBoxStyle::csDropDownList,
         &TfGENEIMPR::ComboControlImpresion},
        {"TablaControlImpresion", "Tabla de Control de Impresión", TComboBoxStyle::csDropDown,
         &TfGENEIMPR::ComboTablaControlImpresion},
    };
    int y = 12;
    for (const auto &c : combos) {
        const QString campo = QString::fromUtf8(c.campo);
        Etiqueta(TabAdicional, campo, TBounds{10, y + 3, 210, 17}, QString::fromUtf8(c.titulo));
        this->*c.miembro = Add<TDBComboBox>(TabAdicional, QStringLiteral("Combo") + campo, TBounds{225, y, 330, 23},
                                            [&c, &campo, this](TDBComboBox &b) {
                                                b.SetDataSource(DataSource1);
                                                b.SetDataField(campo);
                                                b.SetStyle(c.estilo);
                                            });
        y += 31;
    }
    // The blank entry means no modality was chosen and "Ninguno" is an explicit choice.
    // ComprobarRegistro treats them differently: only the blank one is refused when general print
    // control is active.
    ComboControlImpresion->SetItems({QString(), QStringLiteral("Ninguno"), QStringLiteral("Por Defecto"),
                                     QStringLiteral("Advertencia"), QStringLiteral("Bloqueo"),
                                     QStringLiteral("Advertencia solo para Eliminar"),
                                     QStringLiteral("Bloqueo solo para Eliminar")});
}

// Builds a detail table that follows the format selected in Table1, with its data source and grid.
// The table has to exist before the fields and the data source that refer to it.
void TfGENEIMPR::CrearHistorial()
{
    Historial = Add<TQVNTable>(QStringLiteral("Historial"), [this](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("CTRLIMPR"));
        // The first index field is the one matched against the master's Codigo, so CodigoImpreso
        // must stay in front. The remaining fields order the rows of one format by date, time and
        // Id.
        t.SetIndexFieldNames(QStringLiteral("CodigoImpreso;Fecha;Hora;Id"));
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(QStringLiteral("Codigo"));
        t.SetReadOnly(true);
    });
    // Persistent fields, so that the form's templates show the time of Hora only.
    const std::tuple<const char *, TFieldType, int> campos[] = {
        {"Id", TFieldType::ftInteger, 0},           {"CodigoImpreso", TFieldType::ftString, 30},
        {"NombreTabla", TFieldType::ftString, 40},  {"ClaveRegistro", TFieldType::ftString, 255},
        {"Fecha", TFieldType::ftDateTime, 0},       {"Hora", TFieldType::ftDateTime, 0},
        {"CodigoUsuario", TFieldType::ftString, 50}};
    // The form owns the fields and each is named after the table, such as "HistorialHora". The
    // length is given for the string fields and is 0 for the others.
    for (const auto &[nombre, tipo, longitud] : campos)
        (new TField(this, Historial, QString::fromUtf8(nombre), tipo, longitud))
            ->SetName(QStringLiteral("Historial") + QString::fromUtf8(nombre));
    DSHistorial =
        Add<TQVNDataSource>(QStringLiteral("DSHistorial"), [this](TQVNDataSource &d) { d.SetDataSet(Historial); });
    DBGridHistorial =
        Add<TQVNDBGrid>(TabHistorial, QStringLiteral("DBGridHistorial"), TAlign::alClient, [this](TQVNDBGrid &g) {
            g.SetDataSource(DSHistorial);
            g.SetReadOnly(true);
            SetDBGridStyleColor(g, QStringLiteral("ReadOnly"));
            const char *columnas[][2] = {
                {"Fecha", "Fecha"},           {"Hora", "Hora"},
                {"NombreTabla", "Tabla"},     {"ClaveRegistro", "N.Documento (Clave Registro)"},
                {"CodigoUsuario", "Usuario"}, {"Id", "Id"}};
            for (const auto &c : columnas) {
                TColumn *columna = g.Columns().Add();
                columna->SetFieldName(QString::fromUtf8(c[0]));
                columna->Title().SetCaption(QString::fromUtf8(c[1]));
            }
        });
}

// ---- creation ----------------------------------------------------------------------

void TfGENEIMPR::FormCreateImpresos(TComponent *Sender)
{
    // Stays empty in context mode, where the active company is used as it is and the caption gets
    // no prefix.
    QString abreviatura;
    if (!contexto_) {
        // The company whose formats are kept; cancelling keeps the active one and closes.
        const int anterior = SesionAplicacion.CodigoEmpresa;
        CambioEmpresa();
        const QVariant fila = SesionAplicacion.CodigoEmpresa != 0 && ModuloDatos
                                  ? ModuloDatos->MirarRegistroSinTabla(QStringLiteral("EMPRESA"),
                                                                       QString::number(SesionAplicacion.CodigoEmpresa),
                                                                       QStringLiteral("Abreviatura"))
                                  : QVariant();
        // Reached with an invalid value when no company is selected, when there is no data module,
        // or when the lookup gives nothing valid. In each case the form goes away without
        // FormCreate having run.
        if (!fila.isValid()) {
            if (SesionAplicacion.CodigoEmpresa == 0)
                SesionAplicacion.CodigoEmpresa = anterior;
            // Release is used in place of delete because the form's own creation handler is still
            // running.
            Release();
            return;
        }
        // The lookup's answer may be a list of values or a single one; in a list the abbreviation
        // is the first element, and an empty list gives an empty text.
        abreviatura = fila.typeId() == QMetaType::QVariantList ? fila.toList().value(0).toString() : fila.toString();
    }
    if (ModuloDatos &&
        !ModuloDatos->EsProcesoAutorizado(SesionAplicacion.CodigoUsuario, QStringLiteral("Modificar Impresos")))
        ReasignaSoloLectura(this);
    FormCreate(Sender);
    // FormCreate can return with the table closed. The remaining setup is then skipped, and
    // AbrirEnContexto makes the same test before showing the form.
    if (!Table1->Active())
        return;
    // Gives a caption such as "ABC: Configuración de Impresos". Ayuda cuts the prefix off at ": ",
    // so both places must use the same separator.
    if (!contexto_)
        SetCaption(abreviatura + QStringLiteral(": ") + Caption());
    // The code's own exit: an empty code is refused with a warning.
    EditCodigo->SetOnExit([this](TComponent *Sender) { EditCodigoExit(Sender); });

    // The two fixed choices come before the installed printers. "Predeterminada" is also the
    // default that DeclaracionImpresos gives the field, so the spelling must agree.
    QStringList impresoras{QStringLiteral("Predeterminada"), QStringLiteral("Ninguna")};
    for (const TPrinterInfo &impresora : PrintSystem().Printers())
        impresoras << impresora.Name;
    ComboImpresoraPorDefecto->SetItems(impresoras);
    PageControl1->SetActivePage(TabInstrucciones);
    ComboTablaControlImpresion->SetItems(
        GetTablasFromArchivoCfg(GetArchivoCfgInstalacion().Texto, QStringLiteral("ExcluirTablasBDGeneral")));
}

// Opens the form modally on one format and returns when it is closed. The unique_ptr destroys it
// on every way out, including the early return for a table that did not open.
void TfGENEIMPR::AbrirEnContexto(const QString &Codigo)
{
    OpcionesGENEIMPR = QStringLiteral("Contexto");
    // The guard empties the global even if creating the form throws, so a failed visit cannot
    // switch the next opening into context mode.
    const auto fin = OnScopeExit([] { OpcionesGENEIMPR.clear(); });
    // Modal, so not through the launcher (which shows what it opens); the visit is recorded all the same.
    std::unique_ptr<TfGENEIMPR> form(TForm::Create<TfGENEIMPR>(nullptr));
    if (ModuloDatos)
        ModuloDatos->RegistrarAccesoAPrograma(form->Name(), form->Caption(), QStringLiteral("Create"));
    if (!form->Table1->Active())
        return;
    // The search result is not tested, so the form is shown even when the code is not found or is
    // empty.
    form->Table1->FindKey({Codigo});
    // Only hides the window, leaving the deletion to the unique_ptr. The replaced handler's
    // clearing of the global is covered by the scope guard.
    form->SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caHide; });
    form->ShowModal();
}

// ---- the rules -----------------------------------------------------------------------

bool TfGENEIMPR::CodigoEnBlanco()
{
    if (!Texto(Table1, "Codigo").trimmed().isEmpty())
        return false;
    MensajeAviso(QStringLiteral("¡No es posible crear registros con el código en blanco!"));
    return true;
}

void TfGENEIMPR::ComprobarRegistro()
{
    // Outside edit and insert there is nothing about to be written, so no rule applies.
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    // Abort raises the silent EAbort. The user has already seen the specific message, and
    // pbConformeImpresosClick catches this exception without adding another.
    if (CodigoEnBlanco())
        Abort();
    // An ASCII format has no page size, so whatever was chosen is overwritten: "ASCII" with "A4"
    // is stored with "Sin Formato".
    if (Texto(Table1, "Modo") == u"ASCII")
        Table1->FieldByName(QStringLiteral("Formato"))->SetAsString(QStringLiteral("Sin Formato"));
    const QString general =
        ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("ControlImpresionGeneral")) : QString();
    // The per-format settings are demanded only while the general parameter holds something other
    // than empty or "Ninguno". Then both must be filled: a format set to "Ninguno" passes the
    // first test below but still needs a table.
    if (general.isEmpty() || general == u"Ninguno")
        return;
    if (Texto(Table1, "ControlImpresion").isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe indicar una modalidad para el Control de Impresión!"));
        Abort();
    }
    if (Texto(Table1, "TablaControlImpresion").isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe indicar una tabla para el Control de Impresión!"));
        Abort();
    }
}

void TfGENEIMPR::EditCodigoExit(TComponent *Sender)
{
    // The check reads the editor's text, not the field, since the field may not have received the
    // typed text yet. Leaving through cancel is let through, otherwise a user could not abandon an
    // empty new row. Abort after returning the focus also keeps CampoClaveExit from running.
    const TDataSetState estado = Table1->State();
    if (!SaliendoPorCancelar() && (estado == TDataSetState::dsInsert || estado == TDataSetState::dsEdit) &&
        EditCodigo->text().trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("¡No es posible crear registros con el código en blanco!"));
        EditCodigo->SetFocus();
        Abort();
    }
    CampoClaveExit(Sender);
}

// A new format that cannot be stored says so; a stored one gives way to the next new row.
void TfGENEIMPR::pbConformeImpresosClick(TComponent *Sender)
{
    // Only a new row takes the special path; editing and browsing keep the base form's behaviour.
    if (Table1->State() != TDataSetState::dsInsert) {
        pbConformeClick(Sender);
        return;
    }
    try {
        Table1->Post();
    } catch (const EAbort &) {
        // A rule refused the record and has already explained why. The method leaves without
        // inserting, so the user can correct what was typed.
        return;
    } catch (...) {
        MensajeAviso(QStringLiteral("¡ El registro no ha sido grabado !"));
        return;
    }
    // Reached only after a successful post, ready for entering several formats in a row.
    Table1->Insert();
    EditCodigo->SetFocus();
}

// ---- keys ----------------------------------------------------------------------------

void TfGENEIMPR::FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift)
{
    // Any modifier leaves the key alone, so combinations such as Ctrl+F1 are not taken here.
    if (Shift != TShiftState())
        return;
    if (Key == vk::VK_F1) {
        // Zeroing the key marks it as handled, so it is not processed a second time; the branches
        // below do the same.
        Key = 0;
        Ayuda();
    } else if (Key == vk::VK_F2) {
        Key = 0;
        BuscarDatosDBEdit(Sender);
    } else if (Key == vk::VK_F9) {
        Key = 0;
        pbPrevisualizar_SimularClick(Sender);
    }
}

// The topic of the caption without the company's abbreviation.
void TfGENEIMPR::Ayuda()
{
    // Takes everything after the first ": ", so "ABC: Configuración de Impresos" looks up
    // "Configuración de Impresos". A context caption without a colon is used whole. When the map
    // has no topic, "0" is passed to the help launcher.
    const QString titulo = Caption().contains(u':') ? Caption().section(QStringLiteral(": "), 1) : Caption();
    const QString tema = ValorLista(titulo, SesionAplicacion.MapaQVNWIN);
    if (LanzadorAyuda)
        LanzadorAyuda(tema.isEmpty() ? QStringLiteral("0") : tema);
}

// ---- the tool strip ----------------------------------------------------------------

// The format is saved first; a new one is previewed as saved, not the next
// empty row that saving starts. A format that could not be saved is not previewed.
void TfGENEIMPR::pbPrevisualizar_SimularClick(TComponent *)
{
    if (!Table1->Active())
        return;
    // Read before saving, because saving a new format can move the table to an empty row whose
    // code would be blank.
    const QString codigo = Texto(Table1, "Codigo");
    const TDataSetState estado = Table1->State();
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert) {
        // GrabarDatos' outcome is read through this flag: it is lowered here and raised by the
        // after-post handler. The table's state would not tell, since a successful save of a new
        // row may already be in insert again.
        grabado_ = false;
        GrabarDatos();
        if (!grabado_)
            return;
    }
    const QString formulario = FormularioSimulacionImpreso, formato = FormatoImpreso;
    const bool previa = VisualizacionPreviaImpreso;
    // Puts the three print globals back on every exit, exceptions included. Being declared before
    // the print form, the guard runs after that form is destroyed, so the form sees the simulation
    // values for its whole life.
    const auto restaurar = OnScopeExit([&] {
        FormularioSimulacionImpreso = formulario;
        FormatoImpreso = formato;
        VisualizacionPreviaImpreso = previa;
    });
    FormularioSimulacionImpreso = QStringLiteral("fGENEIMPR");
    VisualizacionPreviaImpreso = true;
    FormatoImpreso = codigo;
    // Created only after the globals are set, so its construction and its printing both work with
    // the simulated format.
    auto impresion = std::make_unique<TfGENELIMP>(nullptr);
    // One sample document of one line, as the print form's temporary tables hold them.
    TComposicionImpreso &c = impresion->Trabajo.Composicion;
    // Header and line carry the same CodigoTemporal, 1, and that column is named below as both
    // master and key field, which ties the line to its document.
    c.Cabecera.AgregarColumna(QStringLiteral("CodigoTemporal"), TFieldType::ftInteger);
    c.Cabecera.AgregarFila({{QStringLiteral("CodigoTemporal"), 1}});
    c.Lineas.AgregarColumna(QStringLiteral("CodigoTemporal"), TFieldType::ftInteger);
    c.Lineas.AgregarColumna(QStringLiteral("Linea"), TFieldType::ftSmallint);
    c.Lineas.AgregarColumna(QStringLiteral("LineaMemo"), TFieldType::ftSmallint);
    c.Lineas.AgregarFila(
        {{QStringLiteral("CodigoTemporal"), 1}, {QStringLiteral("Linea"), 1}, {QStringLiteral("LineaMemo"), 0}});
    c.CamposMaestros = {QStringLiteral("CodigoTemporal")};
    c.CamposClave = {QStringLiteral("CodigoTemporal")};
    impresion->ImprimirDocumento();
}

void TfGENEIMPR::pbFontClick(TComponent *)
{
    // Works on a copy, so cancelling leaves the editor as it was. Only the editor's display
    // changes; nothing is written to the format.
    QFont fuente = MemoInstrucciones->font();
    if (ElegirFuente && ElegirFuente(fuente))
        MemoInstrucciones->setFont(fuente);
}

// The whole file replaces the program, each byte one Windows-1252 character.
void TfGENEIMPR::pbImportarClick(TComponent *)
{
    if (!Table1->Active())
        return;
    QFileDialog dialogo(this, QStringLiteral("Importar desde un Archivo de Texto"), QString(), kFiltroTexto);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // Cancelling ends the import before the record is touched.
    if (!EjecutarDialogoArchivo(dialogo) || dialogo.selectedFiles().isEmpty())
        return;
    QFile archivo(dialogo.selectedFiles().first());
    if (!archivo.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡Imposible leer el archivo!. Motivo: ") + archivo.errorString());
        return;
    }
    // The file is read and decoded before the record enters edit, so a file that cannot be opened
    // leaves the format unchanged.
    const QString instrucciones = DecodeWindows1252(archivo.readAll());
    Application().Intentar(this, [&] {
        // As typing into the editor would: a browsed format starts its edit.
        if (Table1->State() == TDataSetState::dsBrowse && !Table1->IsEmpty())
            Table1->Edit();
        Table1->FieldByName(QStringLiteral("Instrucciones"))->SetAsString(instrucciones);
    });
}

// The program as it is stored; written whole or not at all. A character
// without a Windows-1252 byte refuses the export instead of becoming "?".
void TfGENEIMPR::pbExportarClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    QByteArray bytes;
    QString ausente;
    // Encoding comes before the dialog, so the user is not asked for a file name when the text
    // cannot be exported. The message names the offending character.
    if (!TryEncodeWindows1252(Texto(Table1, "Instrucciones"), bytes, ausente)) {
        MensajeAviso(QStringLiteral("¡Imposible exportar las instrucciones!. Motivo: el carácter \"%1\" no existe "
                                    "en la página de códigos Windows-1252")
                         .arg(ausente));
        return;
    }
    QFileDialog dialogo(this, QStringLiteral("Exportar a un Archivo de Texto"), QString(), kFiltroTexto);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    if (!EjecutarDialogoArchivo(dialogo) || dialogo.selectedFiles().isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit. If opening
    // fails, the write is short or the commit fails, an existing file keeps its old content. The
    // order of the tests matters, as commit must not follow an incomplete write.
    QSaveFile archivo(dialogo.selectedFiles().first());
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size() || !archivo.commit())
        MensajeAviso(QStringLiteral("¡Imposible grabar el archivo!. Motivo: ") + archivo.errorString());
}

// ---- registration ------------------------------------------------------------------

void RegistrarConfiguracionImpresos()
{
    // Makes the class available under the name "fGENEIMPR", the same name the preview puts in
    // FormularioSimulacionImpreso.
    RegistrarClaseForm(QStringLiteral("fGENEIMPR"), ClaseForm<TfGENEIMPR>());
    // Ctrl+P on a print-format list: the selected format in context, the key value of the list's choice (a lookup
    // list's, or the code a listing's format box keeps behind its description).
    GanchosFormularios().insert(QStringLiteral("FormatosImpreso"), [](TForm *, TComponent *Sender) {
        // The code comes from the data of the list's current item, not from its visible text,
        // which may be a description. A sender that is not a combo box gives an empty code, and
        // the form still opens.
        auto *lista = dynamic_cast<QComboBox *>(Sender);
        TfGENEIMPR::AbrirEnContexto(lista ? lista->currentData().toString() : QString());
    });
}

} // namespace qvn
