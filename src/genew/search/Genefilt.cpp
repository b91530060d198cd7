#include "Genefilt.h"

#include "ConsultaBusqueda.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PoliticaUsuario.h>
#include <platform/data/Field.h>
#include <platform/ui/Menus.h>

namespace qvn {

TfGENEFILT *fGENEFILT = nullptr;

namespace {

const QString kIncorrecta = QStringLiteral("¡La lista de filtros es incorrecta! Inténtelo de nuevo.");

bool ColumnaOculta(const QString &Nombre)
{
    return ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(Nombre);
}

} // namespace

QString LineaCondicionFiltro(const QString &Campo, const QString &Operador, const QString &Valor)
{
    return QLatin1Char('(') + Campo + QLatin1Char(' ') + Operador + QLatin1Char(' ') + Entrecomillar(Valor) +
           QLatin1Char(')');
}

const TMetaClass &TfGENEFILT::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENEFILT"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGENEFILT::FormShow)
            .Method(QStringLiteral("pb_AgregarClick"), &TfGENEFILT::pb_AgregarClick)
            .Method(QStringLiteral("pbRestablecerClick"), &TfGENEFILT::pbRestablecerClick)
            .Method(QStringLiteral("EditDescripcionFiltroClick"), &TfGENEFILT::EditDescripcionFiltroClick)
            .Method(QStringLiteral("GuardarClick"), &TfGENEFILT::GuardarClick)
            .Method(QStringLiteral("GuardarComoClick"), &TfGENEFILT::GuardarComoClick)
            .Method(QStringLiteral("EliminarClick"), &TfGENEFILT::EliminarClick)
            .Method(QStringLiteral("SalirClick"), &TfGENEFILT::SalirClick);
    return meta;
}

TfGENEFILT::TfGENEFILT(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEFILT"))
{
    SetCaption(QStringLiteral("Filtrar Registros"));
    SetClientSize(520, 330);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    MainMenu1 = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
    auto item = [this](const QString &Nombre, const QString &Texto, void (TfGENEFILT::*Manejador)(TComponent *)) {
        return Add<TMenuItem>(Nombre, [&](TMenuItem &m) {
            m.SetCaption(Texto);
            if (Manejador)
                m.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    Archivo1 = item(QStringLiteral("Archivo1"), QStringLiteral("&Archivo"), nullptr);
    Guardar = item(QStringLiteral("Guardar"), QStringLiteral("&Guardar"), &TfGENEFILT::GuardarClick);
    GuardarComo =
        item(QStringLiteral("GuardarComo"), QStringLiteral("Guardar &Como..."), &TfGENEFILT::GuardarComoClick);
    Eliminar = item(QStringLiteral("Eliminar"), QStringLiteral("&Eliminar"), &TfGENEFILT::EliminarClick);
    Salir = item(QStringLiteral("Salir"), QStringLiteral("&Salir"), &TfGENEFILT::SalirClick);
    for (TMenuItem *i : {Guardar, GuardarComo, Eliminar, Salir})
        Archivo1->Add(i);
    MainMenu1->Add(Archivo1);
    MainMenu1->SetHeight(MainMenu1->sizeHint().height());

    P0 = Add<TPanel>(this, QStringLiteral("P0"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    Add<TLabel>(P0, QStringLiteral("Label4"), {8, 10, 130, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Descripción del Filtro")); });
    EditDescripcionFiltro =
        Add<TComboBox>(P0, QStringLiteral("EditDescripcionFiltro"), {140, 6, 370, 22}, [this](TComboBox &c) {
            c.SetStyle(TComboBoxStyle::csDropDownList);
            QObject::connect(&c, &QComboBox::activated, &c,
                             [this](int) { EditDescripcionFiltroClick(EditDescripcionFiltro); });
        });
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alTop, [](TPanel &p) { p.SetHeight(56); });
    Add<TLabel>(Panel1, QStringLiteral("Label1"), {8, 4, 100, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Campo")); });
    Add<TLabel>(Panel1, QStringLiteral("Label2"), {196, 4, 60, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Operador")); });
    Add<TLabel>(Panel1, QStringLiteral("Label3"), {266, 4, 60, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Valor")); });
    ListaCampos = Add<TComboBox>(Panel1, QStringLiteral("ListaCampos"), {8, 24, 180, 22});
    Operador = Add<TComboBox>(Panel1, QStringLiteral("Operador"), {196, 24, 62, 22}, [](TComboBox &c) {
        c.SetStyle(TComboBoxStyle::csDropDownList);
        c.SetItems({QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">="),
                    QStringLiteral("<="), QStringLiteral("<>")});
        c.SetItemIndex(-1);
    });
    Valor = Add<TEdit>(Panel1, QStringLiteral("Valor"), {266, 24, 160, 22});
    pb_Agregar = Add<TButton>(Panel1, QStringLiteral("pb_Agregar"), {434, 22, 78, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Agregar"));
        b.SetHint(QStringLiteral("Agregar el filtro a la lista"));
        b.SetOnClick([this](TComponent *Sender) { pb_AgregarClick(Sender); });
    });
    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(40); });
    pbAplicar = Add<TButton>(PanelControl, QStringLiteral("pbAplicar"), {260, 8, 80, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aplicar"));
        b.SetHint(QStringLiteral("Aplicar el filtro indicado"));
        b.SetModalResult(mrOk);
    });
    pbCancelar = Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {346, 8, 80, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetHint(QStringLiteral("No aplicar el filtro"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    pbRestablecer = Add<TButton>(PanelControl, QStringLiteral("pbRestablecer"), {432, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Restablecer"));
        b.SetHint(QStringLiteral("Eliminar el filtro actual y aplicar"));
        b.SetModalResult(mrOk);
        b.SetOnClick([this](TComponent *Sender) { pbRestablecerClick(Sender); });
    });
    Panel2 = Add<TPanel>(this, QStringLiteral("Panel2"), TAlign::alClient);
    Add<TLabel>(Panel2, QStringLiteral("Label5"), {8, 4, 60, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Filtro")); });
    MemoFiltros = Add<TMemo>(Panel2, QStringLiteral("MemoFiltros"), {8, 22, 504, 150});

    Filtro = Add<TQVNTable>(QStringLiteral("Filtro"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("FILTRO"));
    });

    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
    SetOnCreate([this](TComponent *) { ServiciosFormularios().ConfigurarForm(*this, {}); });
}

TfGENEFILT::~TfGENEFILT()
{
    if (fGENEFILT == this)
        fGENEFILT = nullptr;
}

void TfGENEFILT::FiltrarRegistros(TDataSet *Tabla)
{
    if (!Tabla)
        return;
    auto *tabla = dynamic_cast<TQVNTable *>(Tabla);
    NombreTabla = tabla ? NombreTablaOriginal(tabla->TableName()) : Tabla->Name().toUpper();
    if (!AperturaTablaOK(*Filtro))
        return;
    CargarDescripciones({});
    const QString actual = tabla ? tabla->FiltroUsuario() : Tabla->Filter();
    if (!actual.isEmpty())
        MemoFiltros->SetText(actual);
    else
        CargarFiltroGuardado();

    ListaTiposCampo.clear();
    QStringList campos;
    for (const TField *campo : Tabla->FieldList()) {
        if (campo->DataType() == TFieldType::ftMemo || campo->Calculated() || ColumnaOculta(campo->FieldName()))
            continue;
        campos << campo->FieldName();
        ListaTiposCampo << NombreTipoCampo(campo->DataType());
    }
    ListaCampos->SetItems(campos);
    ListaCampos->SetItemIndex(campos.isEmpty() ? -1 : 0);
    SetCaption((ModuloDatos ? ModuloDatos->GetMsgIdioma(QStringLiteral("Filtrar Registros de la Tabla"))
                            : QStringLiteral("Filtrar Registros de la Tabla")) +
               QLatin1Char(' ') + NombreTabla);
    Valor->SetText({});
    Operador->SetItemIndex(-1);
    ListaCampos->SetFocus();
    SetModalResult(mrNone);
    if (ShowModal() == mrOk) {
        const QString condicion = MemoFiltros->Text().trimmed().isEmpty() ? QString() : MemoFiltros->Text();
        // A condition joins the WHERE of every read: it must stay one condition.
        bool aplicado = condicion.isEmpty() || (CondicionUsuarioValida(condicion, ColumnaOculta) &&
                                                (!tabla || CondicionPermitida(*tabla, condicion)));
        if (aplicado) {
            try {
                if (tabla)
                    tabla->SetFiltroUsuario(condicion);
                else
                    Tabla->SetFilter(condicion);
                Tabla->SetFiltered(!condicion.isEmpty());
            } catch (const std::exception &) {
                aplicado = false;
            }
        }
        if (!aplicado) {
            MensajeAviso(kIncorrecta);
            try {
                if (tabla)
                    tabla->SetFiltroUsuario({});
                else
                    Tabla->SetFilter({});
                Tabla->SetFiltered(false);
            } catch (const std::exception &) {
            }
        }
        try {
            Tabla->First();
        } catch (const std::exception &) {
        }
    }
    ListaTiposCampo.clear();
}

void TfGENEFILT::CargarDescripciones(const QString &Actual)
{
    QStringList descripciones;
    try {
        Filtro->SetRange({NombreTabla}, {NombreTabla});
        for (Filtro->First(); !Filtro->Eof(); Filtro->Next())
            descripciones << Filtro->FieldByName(QStringLiteral("Descripcion"))->AsString();
    } catch (const std::exception &) {
    }
    EditDescripcionFiltro->SetItems(descripciones);
    const QString elegida = Actual.isEmpty() ? descripciones.value(0) : Actual;
    EditDescripcionFiltro->SetItemIndex(descripciones.indexOf(elegida));
    if (!elegida.isEmpty())
        SituarFiltro(elegida);
}

bool TfGENEFILT::SituarFiltro(const QString &Descripcion)
{
    try {
        return Filtro->Locate(QStringLiteral("NombreTabla;Descripcion"), QVariantList{NombreTabla, Descripcion});
    } catch (const std::exception &) {
        return false;
    }
}

void TfGENEFILT::CargarFiltroGuardado()
{
    const bool hay = EditDescripcionFiltro->ItemIndex() >= 0 && SituarFiltro(EditDescripcionFiltro->Text());
    MemoFiltros->SetText(hay ? Filtro->FieldByName(QStringLiteral("Filtro"))->AsString() : QString());
}

void TfGENEFILT::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEFILT::FormClose(TComponent *, TCloseAction &)
{
    Filtro->Close();
}

void TfGENEFILT::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENEFILT::FormKeyPress(TComponent *, QChar &Key)
{
    if (Key == QLatin1Char('\r') && EstadoTeclado.IntroComoTabulador && !MemoFiltros->hasFocus()) {
        Key = QChar();
        SelectNext();
    }
}

void TfGENEFILT::pb_AgregarClick(TComponent *)
{
    if (MemoFiltros->Text().trimmed().isEmpty())
        MemoFiltros->SetText({});
    const int posicion = ListaCampos->Items().indexOf(ListaCampos->Text());
    // A column typed by hand that is not in the list has no type: nothing is added.
    if (posicion < 0 || Valor->Text().isEmpty())
        return;
    const QString campo = ListaCampos->Text();
    const QString valor = ValorSQLCampo(campo, ListaTiposCampo.value(posicion), Valor->Text());
    Valor->SetText(valor);
    QString texto = MemoFiltros->Text();
    if (!texto.isEmpty()) {
        while (texto.endsWith(QLatin1Char('\n')))
            texto.chop(1);
        texto += QStringLiteral(" AND\n");
    }
    MemoFiltros->SetText(texto + LineaCondicionFiltro(campo, Operador->Text(), valor));
}

void TfGENEFILT::pbRestablecerClick(TComponent *)
{
    MemoFiltros->SetText({});
}

void TfGENEFILT::EditDescripcionFiltroClick(TComponent *)
{
    CargarFiltroGuardado();
}

void TfGENEFILT::GuardarClick(TComponent *Sender)
{
    if (EditDescripcionFiltro->ItemIndex() < 0 || !SituarFiltro(EditDescripcionFiltro->Text())) {
        GuardarComoClick(Sender);
        return;
    }
    try {
        Filtro->Edit();
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(MemoFiltros->Text());
        Filtro->Post();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡El registro está siendo utilizado por otro usuario!"));
        Filtro->Cancel();
    }
}

void TfGENEFILT::GuardarComoClick(TComponent *)
{
    QString descripcion;
    MensajePedirTexto(QStringLiteral("Introduzca la Descripción del Filtro: "), descripcion);
    if (descripcion.isEmpty())
        return;
    try {
        Filtro->Append();
        Filtro->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTabla);
        Filtro->FieldByName(QStringLiteral("Descripcion"))->SetAsString(descripcion);
        Filtro->FieldByName(QStringLiteral("Filtro"))->SetAsString(MemoFiltros->Text());
        Filtro->Post();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Imposible grabar el registro!"));
        Filtro->Cancel();
        return;
    }
    CargarDescripciones(descripcion);
    CargarFiltroGuardado();
}

void TfGENEFILT::EliminarClick(TComponent *)
{
    try {
        if (EditDescripcionFiltro->ItemIndex() >= 0 && SituarFiltro(EditDescripcionFiltro->Text()))
            Filtro->Delete();
    } catch (const std::exception &) {
    }
    CargarDescripciones({});
    CargarFiltroGuardado();
}

void TfGENEFILT::SalirClick(TComponent *)
{
    SetModalResult(mrCancel);
}

} // namespace qvn
