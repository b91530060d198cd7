#include "Genevmem.h"

#include <genew/data/Funciones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QTextCursor>

namespace qvn {

TfGENEVMEM *fGENEVMEM = nullptr;

namespace {

TfGENEVMEM &Visor(TDataSet *DataSet, const QString &Titulo, const QString &Campo, bool Edicion)
{
    if (!fGENEVMEM)
        fGENEVMEM = TForm::Create<TfGENEVMEM>(&TApplicationRegistry::Instance());
    TfGENEVMEM &form = *fGENEVMEM;
    if (!SesionAplicacion.IdiomaAplicacion.isEmpty()) {
        IServiciosFormularios &servicios = ServiciosFormularios();
        form.SetCaption(servicios.GetMsgIdioma(Edicion ? QStringLiteral("Visualizar/Asignar Campo de Texto")
                                                       : QStringLiteral("Visor de Campo de Texto")) +
                        QStringLiteral(" (") + servicios.GetMsgIdioma(AbreviarTexto(Campo, 1)) + QLatin1Char(')'));
    } else {
        form.SetCaption(Titulo);
    }
    form.DataSource1->SetDataSet(DataSet);
    form.DBMemo->SetDataField(Campo);
    form.DBMemo->SetReadOnly(!Edicion);
    return form;
}

void Desvincular(TfGENEVMEM &Form)
{
    Form.DBMemo->SetDataField({});
    Form.DataSource1->SetDataSet(nullptr);
    Form.DBMemo->SetReadOnly(false);
    Form.DatosBusquedaMemo.clear();
}

} // namespace

const TMetaClass &TfGENEVMEM::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEVMEM"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormShow"), &TfGENEVMEM::FormShow)
                                       .Method(QStringLiteral("BuscarDatosDBEdit"), &TfGENEVMEM::BuscarDatosDBEdit);
    return meta;
}

TfGENEVMEM::~TfGENEVMEM()
{
    if (fGENEVMEM == this)
        fGENEVMEM = nullptr;
}

TfGENEVMEM::TfGENEVMEM(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEVMEM"))
{
    SetCaption(QStringLiteral("Visor de Campos de Texto"));
    SetClientSize(420, 94);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    Panel1 = Add<TPanel>(this, QStringLiteral("Panel1"), TAlign::alClient,
                         [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvNone); });
    DataSource1 = Add<TQVNDataSource>(QStringLiteral("DataSource1"));
    DBMemo = Add<TDBMemo>(Panel1, QStringLiteral("DBMemo"), TAlign::alClient,
                          [](TDBMemo &m) { m.setTabChangesFocus(false); });
    DBMemo->SetDataSource(DataSource1);
    DBMemo->viewport()->installEventFilter(this);
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    SetOnActivate([this](TComponent *) { update(); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
}

void TfGENEVMEM::FormShow(TComponent *)
{
    ServiciosFormularios().SetInternacionalizacion(*this);
}

void TfGENEVMEM::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    if (Key == vk::VK_ESCAPE) {
        Key = 0;
        Close();
        return;
    }
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

bool TfGENEVMEM::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == DBMemo->viewport() && Event->type() == QEvent::MouseButtonDblClick)
        BuscarDatosDBEdit(DBMemo);
    return TForm::eventFilter(Watched, Event);
}

void TfGENEVMEM::BuscarDatosDBEdit(TComponent *)
{
    if (DatosBusquedaMemo.isEmpty() || DBMemo->ReadOnly())
        return;
    try {
        const QString tabla = ObtenerToken(0, DatosBusquedaMemo, QStringLiteral(";"));
        int indice = 0;
        if (!TryStrToInt(ObtenerToken(1, DatosBusquedaMemo, QStringLiteral(";")), indice))
            indice = 0;
        const QString campos = ObtenerToken(2, DatosBusquedaMemo, QStringLiteral(";"));
        QVariantList valores;
        if (!BuscarDatoFiltrado(tabla, indice, QString(), valores) || valores.isEmpty())
            return;
        QString anadido = valores.first().toString();
        if (!campos.isEmpty() && ModuloDatos)
            anadido = ModuloDatos->MirarRegistroSinTabla(tabla, anadido, campos).toStringList().value(0);
        DBMemo->appendPlainText(anadido);
    } catch (const std::exception &) {
    }
}

void TfGENEVMEM::FormClose(TComponent *, TCloseAction &Action)
{
    QStringList lineas = DBMemo->Text().split(QLatin1Char('\n'));
    bool cambiado = false;
    while (!lineas.isEmpty() && lineas.last().trimmed().isEmpty()) {
        lineas.removeLast();
        cambiado = true;
    }
    if (cambiado && !DBMemo->ReadOnly())
        DBMemo->setPlainText(lineas.join(QLatin1Char('\n')));
    Action = TCloseAction::caHide;
}

QString VisualizarAsignarCampoTexto(TDataSet *DataSet, const QString &Titulo, const QString &Campo,
                                    const QString &Opciones, const QString &DatosBusqueda)
{
    TfGENEVMEM &form = Visor(DataSet, Titulo, Campo, true);
    form.DatosBusquedaMemo = DatosBusqueda;
    form.DBMemo->moveCursor(Opciones.contains(QLatin1String("CursorAlFinal")) ? QTextCursor::End : QTextCursor::Start);
    form.ShowModal();
    const QString texto = form.DBMemo->Text();
    Desvincular(form);
    return texto;
}

void VisorCampoTexto(TDataSet *DataSet, const QString &Titulo, const QString &Campo)
{
    TfGENEVMEM &form = Visor(DataSet, Titulo, Campo, false);
    form.ShowModal();
    Desvincular(form);
}

void BotonDescripcionAmpliada(TDBGrid &Rejilla)
{
    for (int i = 0; i < Rejilla.Columns().Count(); ++i)
        if (TColumn *c = Rejilla.Columns().Items(i); c->FieldName() == u"DescripcionAmpliada")
            c->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    Rejilla.SetOnEditButtonClick([&Rejilla](TComponent *) {
        TDataSet *lineas = Rejilla.DataSet();
        if (!lineas || !lineas->Active() || (lineas->IsEmpty() && lineas->State() != TDataSetState::dsInsert))
            return;
        try {
            lineas->Edit();
        } catch (const std::exception &) {
            return;
        }
        const QString campo = QStringLiteral("DescripcionAmpliada");
        lineas->FieldByName(campo)->SetAsString(VisualizarAsignarCampoTexto(
            lineas,
            QStringLiteral("Artículo ") + lineas->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                QStringLiteral(" - Descripción Ampliada"),
            campo));
    });
}

} // namespace qvn
