<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="items" tilewidth="16" tileheight="8" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0" type="Coin">
  <properties>
   <property name="value" type="int" value="1"/>
  </properties>
  <image width="8" height="8" source="coin.png"/>
 </tile>
 <tile id="5">
  <image width="16" height="8" source="../img/gem.png"/>
 </tile>
</tileset>
