// The map pane's page. The viewer drives it through four global functions and gives it the tile
// address template and its attribution in the page's query (tiles=..., attribution=...).
//
//   positionChange(latitude, longitude)  moves the car's marker there and keeps it in view
//   showRoute(points)                    draws a recording's track, [[lat, lon, km/h], ...],
//                                        coloured by speed, and fits the map to it
//   resetMap()                           takes the track and the marker away
//   mapState()                           what the page shows, for the viewer's checks
//
// Arguments are numbers; anything that is not a finite coordinate is ignored.
/* global L */
'use strict';

(function () {
    const kMaxSpeedKmh = 120;
    const kSpeedBandKmh = 10;
    const query = new URLSearchParams(window.location.search);

    const map = L.map('map', {
        minZoom: 2,
        maxZoom: 19,
        worldCopyJump: true,
        zoomControl: true,
        attributionControl: true,
    });
    map.attributionControl.setPrefix(false);
    map.setView([36.4, 127.9], 6);
    L.control.scale({ imperial: false, maxWidth: 90 }).addTo(map);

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
        box.appendChild(document.createTextNode('0'));
        box.appendChild(L.DomUtil.create('span'));
        box.appendChild(document.createTextNode(kMaxSpeedKmh + ' km/h'));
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

    // Green when standing, through yellow, to red at kMaxSpeedKmh and above.
    function speedColour(kmh) {
        const band = Math.min(Math.floor(Math.max(kmh, 0) / kSpeedBandKmh), kMaxSpeedKmh / kSpeedBandKmh);
        const hue = 130 * (1 - (band * kSpeedBandKmh) / kMaxSpeedKmh);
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

    window.mapState = function () {
        const centre = map.getCenter();
        const at = marker === null ? null : marker.getLatLng();
        return {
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
