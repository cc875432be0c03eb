import QtQml

// The title bars' "همه" buttons by chart, as the home page's list has them built right now. A
// title bar is built, recycled and rebuilt independently of its row, in either order; every
// change replaces the map, so a row's binding to its button follows each of them.
QtObject {
    id: buttons

    property var byChart: ({})

    function attach(chartid, button) {
        const map = Object.assign({}, buttons.byChart);
        map[chartid] = button;
        buttons.byChart = map;
    }

    // Only the button that is going: a rebuilt title bar may already have replaced it.
    function detach(chartid, button) {
        if (buttons.byChart[chartid] !== button)
            return;
        const map = Object.assign({}, buttons.byChart);
        delete map[chartid];
        buttons.byChart = map;
    }
}
