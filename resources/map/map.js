// The map pane's page. The viewer drives it through five global functions and gives it the tile
// address template, its attribution and the speed unit in the page's query (tiles=...,
// attribution=..., speedUnit=kmh or mph; km/h when absent).
//
//   positionChange(latitude, longitude)  moves the car's marker there and keeps it in view
//   showRoute(points)                    draws a recording's track, [[lat, lon, km/h], ...],
//                                        coloured by speed in bands of the speed unit (with
//                                        its legend), and fits the map to it
//   resetMap()                           takes the track and the marker away
//   mapState()                           what the page shows, for the viewer's checks
//   placeAt(x, y)                        [lat, lon] of that point of the view in pixels, of
//                                        the view's centre when they are not numbers
//
// Arguments are numbers; anything that is not a finite coordinate is ignored.
/* global L */
'use strict';

(function () {
    const query = new URLSearchParams(window.location.search);
    // The colour scale in the unit the viewer shows speeds in: green when standing, red from
    // `top` on, in steps of `band`. Speeds arrive in km/h, as the recorder writes them.
    const kUnits = {
        kmh: { name: 'km/h', perKmh: 1, top: 120, band: 10, metric: true },
        mph: { name: 'mph', perKmh: 1 / 1.609344, top: 75, band: 5, metric: false },
    };
    const unit = kUnits[query.get('speedUnit')] || kUnits.kmh;

    const map = L.map('map', {
        minZoom: 2,
        maxZoom: 19,
        worldCopyJump: true,
        zoomControl: true,
        attributionControl: true,
    });
    map.attributionControl.setPrefix(false);
    map.setView([36.4, 127.9], 6);
    L.control.scale({ metric: unit.metric, imperial: !unit.metric, maxWidth: 90 }).addTo(map);

    const counts = { tilesLoaded: 0, tilesFailed: 0, positions: 0 };
    const tiles = query.get('tiles');
    let layer = null;
    if (tiles) {
        layer = L.tileLayer(tiles, {
            maxZoom: 19,
            attribution: escapeHtml(query.get('attribution') || ''),
        })
            .on('tileload', function () {
                counts.tilesLoaded += 1;
            })
            .on('tileerror', function () {
                counts.tilesFailed += 1;
            });
        // Tiles come once the page itself has loaded: a slow or silent tile server must not
        // hold up the page, which shows the route and the car without them.
        window.addEventListener('load', function () {
            layer.addTo(map);
        });
    }

    let marker = null;
    let route = null;
    let routePoints = 0;
    let routeSegments = 0;
    const legend = L.control({ position: 'bottomright' });
    legend.onAdd = function () {
        const box = L.DomUtil.create('div', 'korvane-legend');
        L.DomUtil.create('span', 'korvane-legend-low', box).textContent = '0';
        L.DomUtil.create('span', 'korvane-legend-bar', box);
        L.DomUtil.create('span', 'korvane-legend-high', box).textContent =
            unit.top + ' ' + unit.name;
        return box;
    };

    function escapeHtml(text) {
        const holder = document.createElement('div');
        holder.textContent = text;
        return holder.innerHTML;
    }

    function isCoordinate(latitude, longitude) {
        return (
            typeof latitude === 'number' &&
            typeof longitude === 'number' &&
            Number.isFinite(latitude) &&
            Number.isFinite(longitude) &&
            Math.abs(latitude) <= 90 &&
            Math.abs(longitude) <= 180
        );
    }

    // Green when standing, through yellow, to red at the unit's top speed and above.
    function speedColour(kmh) {
        const speed = Math.max(kmh, 0) * unit.perKmh;
        const band = Math.min(Math.floor(speed / unit.band), unit.top / unit.band);
        const hue = 130 * (1 - (band * unit.band) / unit.top);
        return 'hsl(' + hue.toFixed(0) + ', 74%, 49%)';
    }

    window.positionChange = function (latitude, longitude) {
        if (!isCoordinate(latitude, longitude)) {
            return false;
        }
        counts.positions += 1;
        const here = L.latLng(latitude, longitude);
        if (marker === null) {
            marker = L.circleMarker(here, {
                radius: 7,
                weight: 2,
                color: '#ffffff',
                fillColor: '#ffa500',
                fillOpacity: 1,
                className: 'korvane-car',
            }).addTo(map);
        } else {
            marker.setLatLng(here);
        }
        marker.bringToFront();
        // Follow the car: bring it back to the middle when it nears the edge of the view.
        if (!map.getBounds().pad(-0.15).contains(here)) {
            map.panTo(here, { animate: false });
        }
        return true;
    };

    window.showRoute = function (points) {
        window.resetRoute();
        if (!Array.isArray(points)) {
            return 0;
        }
        const valid = points.filter(function (p) {
            return Array.isArray(p) && isCoordinate(p[0], p[1]);
        });
        if (valid.length === 0) {
            return 0;
        }
        route = L.featureGroup();
        // One line per run of points in the same speed band, joined end to start.
        let run = [valid[0]];
        let colour = speedColour(valid[0][2]);
        const flush = function () {
            if (run.length > 1) {
                L.polyline(
                    run.map(function (p) {
                        return [p[0], p[1]];
                    }),
                    { color: colour, weight: 4, opacity: 0.9, className: 'korvane-route' },
                ).addTo(route);
                routeSegments += 1;
            }
        };
        for (let i = 1; i < valid.length; i += 1) {
            const next = speedColour(valid[i][2]);
            run.push(valid[i]);
            if (next !== colour) {
                flush();
                run = [valid[i]];
                colour = next;
            }
        }
        flush();
        route.addTo(map);
        legend.addTo(map);
        routePoints = valid.length;
        const bounds = L.latLngBounds(
            valid.map(function (p) {
                return [p[0], p[1]];
            }),
        );
        map.fitBounds(bounds, { padding: [18, 18], maxZoom: 16, animate: false });
        if (marker !== null) {
            marker.bringToFront();
        }
        return routeSegments;
    };

    // The colours the route is drawn in, in order.
    function routeColours() {
        const colours = [];
        route.eachLayer(function (line) {
            colours.push(line.options.color);
        });
        return colours;
    }

    window.resetRoute = function () {
        if (route !== null) {
            map.removeLayer(route);
            legend.remove();
            route = null;
        }
        routePoints = 0;
        routeSegments = 0;
    };

    window.resetMap = function () {
        window.resetRoute();
        if (marker !== null) {
            map.removeLayer(marker);
            marker = null;
        }
    };

    window.placeAt = function (x, y) {
        const place =
            Number.isFinite(x) && Number.isFinite(y)
                ? map.containerPointToLatLng(L.point(x, y))
                : map.getCenter();
        return [place.lat, place.lng];
    };

    window.mapState = function () {
        const centre = map.getCenter();
        const at = marker === null ? null : marker.getLatLng();
        const shown = legend.getContainer();
        return {
            speedUnit: unit.name,
            // The legend's texts, low end first, while it shows.
            legend:
                shown && shown.parentNode
                    ? Array.prototype.map.call(shown.querySelectorAll('span'), function (part) {
                          return part.textContent;
                      }).filter(function (text) {
                          return text !== '';
                      })
                    : null,
            routeColours: route === null ? [] : routeColours(),
            tilesLoaded: counts.tilesLoaded,
            tilesFailed: counts.tilesFailed,
            tilesLoading: layer !== null && layer.isLoading(),
            positions: counts.positions,
            marker: at === null ? null : [at.lat, at.lng],
            markerInView: at !== null && map.getBounds().contains(at),
            routePoints: routePoints,
            routeSegments: routeSegments,
            zoom: map.getZoom(),
            centre: [centre.lat, centre.lng],
        };
    };
})();
