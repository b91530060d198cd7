// The plain pick list behind BuscarDatoFiltrado until the record search
// dialogs exist: the rows of the table that meet the condition, code and
// name, in a modal list. The tables it serves are those of the general
// database (EMPRESA).
#include "ServiciosPrograma.h"

#include <ModuloDatos.h>
#include <QVNDatabase.h>
#include <SqlEngine.h>
#include <TForm.h>

namespace qvn {

namespace {

bool ListaSeleccion(const QString &Tabla, int, const QString &Filtro, QVariantList &Valores)
{
    if (!ModuloDatos)
        return false;
    TQVNDatabase *general = ModuloDatos->Conexion(QStringLiteral("DatabaseGeneral"));
    if (!general)
        return false;
    std::unique_ptr<TForm> form(TForm::Create<TForm>(nullptr, QStringLiteral("fGENEBUSQ")));
    form->SetCaption(QStringLiteral("Búsqueda de ") + Tabla);
    form->SetClientSize(420, 320);
    form->SetPosition(TPosition::poMainFormCenter);
    auto *lista = form->Add<TListView>(form.get(), QStringLiteral("ListView1"), TBounds{8, 8, 404, 264});
    lista->SetColumns({QStringLiteral("Código"), QStringLiteral("Nombre")});
    form->Add<TButton>(form.get(), QStringLiteral("pbAceptar"), TBounds{256, 284, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetModalResult(mrOk);
        b.SetDefault(true);
    });
    form->Add<TButton>(form.get(), QStringLiteral("pbCancelar"), TBounds{337, 284, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    try {
        auto consulta =
            general->Conexion()->Prepare(QStringLiteral("SELECT Codigo, Nombre FROM ") + Tabla +
                                         QStringLiteral(" WHERE ") + Filtro + QStringLiteral(" ORDER BY Codigo"));
        consulta->Execute();
        while (consulta->Next())
            lista->AddItem({consulta->Value(0).toString(), consulta->Value(1).toString()});
    } catch (const sql::SqlError &) {
        return false;
    }
    if (lista->topLevelItemCount() > 0)
        lista->setCurrentItem(lista->topLevelItem(0));
    QObject::connect(lista, &QTreeWidget::itemDoubleClicked, form.get(), [f = form.get()] { f->SetModalResult(mrOk); });
    if (form->ShowModal() != mrOk || !lista->currentItem())
        return false;
    Valores = {lista->currentItem()->text(0)};
    return true;
}

} // namespace

std::function<bool(const QString &Tabla, int Indice, const QString &Filtro, QVariantList &Valores)> BuscarDatoFiltrado =
    ListaSeleccion;

} // namespace qvn
